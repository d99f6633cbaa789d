#pragma once

#include "src/app/TarvikEmptyDocumentOverlayViews.h"

#include "framework/controls/QZSimpleImageView.h"
#include "framework/controls/QZViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Action.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Weak.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AthleteDetailsViewController;
class TarvikData;
class TarvikEmptyDocumentMessageViewController;
namespace platform {
class Document;
} // namespace platform

// The welcome panel over the map of a document without activities. It leads in steps from a
// welcome through the short athlete form to the first sync, offers the online services and the
// demo activities, shows the progress of the first import and a closing page, and offers to
// open a document that an earlier version had open. The main window makes it and takes it
// down once the first activities arrive. The interface "EmptyDocumentOverlay" is laid out in code.
class TarvikEmptyDocumentOverlayController : public QZViewController {
    PLATFORM_ACTION_TABLE
public:
    // The steps, in order.
    enum Step { WelcomeStep = 0, AthleteStep = 1, SyncStep = 2, ProgressStep = 3, DoneStep = 4, kNumberOfSteps = 5 };
    static constexpr double kSlideDelay = 1.0;
    static constexpr double kSlideDuration = 0.55;
    static constexpr double kReturnToSyncDelay = 0.4;
    static constexpr double kPrivacyDelay = 1.0;
    static constexpr double kPrivacyFadeDuration = 1.55;
    static constexpr double kBlurInset = 10.0;
    // The earlier applications whose open documents are offered, the first found wins.
    static const QStringList& earlierApplicationIdentifiers();

    TarvikEmptyDocumentOverlayController(std::shared_ptr<TarvikData> data, platform::Document* document);
    ~TarvikEmptyDocumentOverlayController() override;

    // Puts the panel above the overlay view (a subview of the container) and slides it in.
    void showInContainer(platform::View* container, platform::View* overlayView);
    // Slides the panel out to the left, removes it and then runs the completion.
    void removeFromContainerWithOverlay(platform::View* overlayView, std::function<void()> completion);
    void showProgressAnimation();
    void hideProgressAnimation();
    // An animated change to the step; a change asked for while one runs follows it.
    void showNextViewController(int index);

    void nextStep(const platform::ActionArgument& sender = nullptr);
    void nextStepWithIndex(int index);
    void nextStepUsingCloudSync(const platform::ActionArgument& sender = nullptr);
    void nextStepUsingDemoActivities(const platform::ActionArgument& sender = nullptr);
    void openUpgradeableFile(const platform::ActionArgument& sender = nullptr);

    bool setupUpgradeableDocument();
    // Appends the existing files of the application's "OpenDocuments" list.
    static void addOpenDocumentsInApp(const QString& applicationIdentifier, QList<QUrl>& urls);

    QRectF frameInOverlay(platform::View* overlayView);
    QRectF blurViewFrame() const;
    void updateBlurViewFrame();
    QRectF setupControllerView(platform::View* view, double xOffset, platform::View* container);
    void setButtonText();
    void prepareViewController(platform::ViewController* controller, bool showing);
    void finalizeViewControllerTransition(platform::ViewController* controller, bool showing);

    const std::shared_ptr<TarvikData>& data() const { return m_data; }
    int currentViewControllerIndex() const { return m_currentViewControllerIndex; }
    platform::ViewController* currentViewController() const;
    const std::vector<std::shared_ptr<platform::ViewController>>& viewControllers() const { return m_viewControllers; }
    TarvikEmptyDocumentMessageViewController* syncMessageController() const { return m_syncMessageController.get(); }
    AthleteDetailsViewController* athleteDetailsViewController() const { return m_athleteDetailsViewController.get(); }
    const std::optional<QUrl>& upgradeableURL() const { return m_upgradeableURL; }
    const QString& upgradeButtonText() const { return m_upgradeButtonText; }
    TarvikEmptyDocumentOverlayBackgroundBlurView* blurView() const { return m_blurView; }
    platform::View* containerView() const { return m_containerView; }
    TarvikEmptyDocumentOverlayContainerView* backgroundView() const { return m_backgroundView; }
    QZSimpleImageView* imageView() const { return m_imageView; }
    platform::Button* stepButton() const { return m_stepButton; }
    platform::Button* cloudButton() const { return m_cloudButton; }
    platform::Button* demoButton() const { return m_demoButton; }
    platform::Button* upgradeButton() const { return m_upgradeButton; }
    platform::TextField* privacyLabel() const { return m_privacyLabel; }
    bool isChangingStep() const { return m_changingStep; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void buildInterface(platform::View& root);
    void setupUpgradeButton();
    // Hides the upgrade button and gives Return and the font back to the step button.
    void withdrawUpgradeOffer();
    void makeStepControllers();
    void animateWithOverlay(platform::View* overlayView, double offsetFactor, double delay, std::function<void()> completion);
    void moveStepViews(platform::View* outgoing, platform::View* incoming, const QRectF& outgoingTarget,
                       const QRectF& incomingTarget, int index);
    void endStepChange(int index);
    void fadeInPrivacyTextLater();
    void syncCompletedEmptyNotification(const platform::Notification& notification);
    void sendAlongResponderChain(const QString& action);

    std::shared_ptr<TarvikData> m_data;
    platform::WeakPtr<platform::Document> m_document;
    std::vector<std::shared_ptr<platform::ViewController>> m_viewControllers;
    int m_currentViewControllerIndex = WelcomeStep;
    std::shared_ptr<TarvikEmptyDocumentMessageViewController> m_syncMessageController;
    std::shared_ptr<AthleteDetailsViewController> m_athleteDetailsViewController;
    std::optional<QUrl> m_upgradeableURL;
    QString m_upgradeButtonText;
    QSizeF m_originalViewSize{0, 0};
    QPointer<TarvikEmptyDocumentOverlayBackgroundBlurView> m_blurView;
    QPointer<platform::View> m_containerView;
    QPointer<TarvikEmptyDocumentOverlayContainerView> m_backgroundView;
    QPointer<QZSimpleImageView> m_imageView;
    QPointer<platform::Button> m_stepButton;
    QPointer<platform::Button> m_cloudButton;
    QPointer<platform::Button> m_demoButton;
    QPointer<platform::Button> m_upgradeButton;
    QPointer<platform::TextField> m_privacyLabel;
    std::vector<platform::NotificationObservation> m_observations;
    bool m_changingStep = false;
    std::optional<int> m_pendingStep;
};

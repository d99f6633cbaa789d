#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Action.h"
#include "platform/ui/Validation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QPointer>
#include <memory>

class QZSimpleImageView;
class QZUIProgressView;
class TarvikData;
class TarvikDocument;

namespace platform {
class Button;
class TextField;
class View;
} // namespace platform

// The window of an upgrade: not opaque, clear, moved by its background, with a shadow.
class TarvikDocumentUpgradeWindow : public platform::Window {
public:
    explicit TarvikDocumentUpgradeWindow(const QRectF& contentRect);
};

// Shown in place of the main window for a document of an older type: explains the upgrade,
// offers its options, and on Start has the document convert its data while the bar follows
// the data's upgrade steps. The document commands stop here until the upgrade is done.
class TarvikDocumentUpgradeWindowController : public platform::WindowController, public platform::MenuItemValidation {
    PLATFORM_ACTION_TABLE
public:
    TarvikDocumentUpgradeWindowController(std::shared_ptr<TarvikData> data, QString fileType);
    ~TarvikDocumentUpgradeWindowController() override;

    const std::shared_ptr<TarvikData>& tarvikData() const { return m_data; }
    // The region option is offered only for documents of the type just before the current one.
    bool hidesUpdateRegionControls() const;
    double progress() const { return m_progress; }
    void updateProgress(const QVariantMap& info);

    platform::Button* startButton() const { return m_startButton; }
    platform::Button* closeButton() const { return m_closeButton; }
    platform::Button* regionCheckBox() const { return m_upgradeCheckBox2; }
    platform::View* containerClipView() const { return m_containerClipView; }
    QZUIProgressView* progressView() const { return m_progressView; }

    void startUpgrade(const platform::ActionArgument& sender = nullptr);
    void closeDocument(const platform::ActionArgument& sender = nullptr);
    void swallowDocumentCommand(const platform::ActionArgument&) {}
    bool validateMenuItem(platform::MenuItem& item) override;

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    TarvikDocument* upgradingDocument() const;
    void layoutOptions();

    std::shared_ptr<TarvikData> m_data;
    QString m_fileType;
    double m_progress = 0.0;
    platform::NotificationObservation m_stepObservation;
    QPointer<QZSimpleImageView> m_iconView;
    QPointer<platform::TextField> m_mainDescriptionLabel;
    QPointer<platform::Button> m_upgradeCheckBox1;
    QPointer<platform::TextField> m_upgradeOptionDescriptionLabel1;
    QPointer<platform::Button> m_upgradeCheckBox2;
    QPointer<platform::TextField> m_upgradeOptionDescriptionLabel2;
    QPointer<platform::View> m_containerView;
    QPointer<platform::View> m_containerClipView;
    QPointer<QZUIProgressView> m_progressView;
    QPointer<platform::Button> m_startButton;
    QPointer<platform::Button> m_closeButton;
};

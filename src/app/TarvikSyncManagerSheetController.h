#pragma once

#include "src/app/TarvikSyncManagerPages.h"
#include "src/windows/base/BaseSheetController.h"

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Timer.h"

#include <QPointer>
#include <memory>
#include <vector>

class TarvikDocument;
class TarvikSyncManager;


// The one window through which the user drives a document's sync manager: the table of its
// sync items, the progress of a run and the counts of the finished run, which close
// themselves after a countdown. Pages slide into one container. The manager creates the
// sheet, shows it on its host window, may hide it for an authorisation and releases it when
// it has closed for good. Main thread.
class TarvikSyncManagerSheetController : public BaseSheetController, public TarvikSyncManagerTableCellViewDelegate {
    PLATFORM_ACTION_TABLE
public:
    static inline const QString kFormName = QStringLiteral("SyncManager");
    static constexpr double kPageTransitionDuration = 0.5;
    static constexpr qint64 kAutoCloseSeconds = 5;

    // The manager owns the sheet and outlives it.
    TarvikSyncManagerSheetController(TarvikDocument* document, TarvikSyncManager* syncManager);
    ~TarvikSyncManagerSheetController() override;

    TarvikSyncManager* syncManager() const { return m_syncManager; }
    const TarvikDocumentSyncPreferences::Ref& preferences() const { return m_preferences; }

    // Called by the manager --------------------------------------------------------------------
    // Clears isHiding; shows the sheet on the window unless it is on screen already.
    void displaySheetForWindow(platform::Window* window);
    // Leaves the screen for an authorisation; the manager keeps the sheet.
    void hideSheet();
    // Ends the sheet for good.
    void dismissSheet();
    void delayedEndSheedWithReturnCode(bool returnCode);

    void showPage(int page);
    void showTable();
    // A null task keeps the task text; a null message clears it.
    void showProgressWithTask(const QString& task, const QString& message, bool indeterminate, double progress);
    void showResult(const TarvikImportResult& result);
    // Presents the error on the sheet; the manager hears when the user has dismissed it.
    void showErrorAndReturn(const platform::Error& error);
    void syncStarted();
    void syncStopping();
    void syncFinished();

    bool isHiding() const { return m_isHiding; }
    void setIsHiding(bool hiding) { m_isHiding = hiding; }
    int initialPage() const { return m_initialPage; }
    void setInitialPage(int page) { m_initialPage = page; }
    const QString& initialTask() const { return m_initialTask; }
    void setInitialTask(const QString& task) { m_initialTask = task; }
    bool indeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool value) { m_indeterminate = value; }
    bool hasSyncStarted() const { return m_syncStarted; }

    // Pages -------------------------------------------------------------------------------------
    platform::ViewController* controllerForPage(int page) const;
    TarvikSyncManagerTableViewController* tableViewController() const { return m_tableViewController.get(); }
    TarvikSyncManagerProgressViewController* progressViewController() const { return m_progressViewController.get(); }
    TarvikSyncManagerResultViewController* importResultViewController() const { return m_importResultViewController.get(); }
    platform::ViewController* currentViewController() const { return m_currentViewController.get(); }

    // Action button and countdown -------------------------------------------------------------
    // Active items that a sync of all items would run.
    int numberOfActiveItems() const;
    void updateSyncAllButtonTitle();
    void startAutoCloseTimer();
    void restartAutoCloseTimer();
    void removeAutoCloseTimer();
    void autoCloseTimerExpired();
    qint64 autoCloseCounter() const { return m_autoCloseCounter; }
    bool isAutoCloseRunning() const { return m_autoCloseTimer != nullptr; }

    // Actions.
    void actionButtonClicked(const platform::ActionArgument& sender);
    void closeButtonClicked(const platform::ActionArgument& sender);
    void autoCloseButtonClicked(const platform::ActionArgument& sender);
    // The Option key asks the manager to download everything again.
    void flagsChanged(const platform::Event& event) override;

    // Cell requests.
    void tarvikSyncManagerTableCellViewDidRequestSetup(TarvikSyncManagerTableCellView& cell) override;
    void tarvikSyncManagerTableCellViewDidRequestSync(TarvikSyncManagerTableCellView& cell) override;
    void tarvikSyncManagerTableCellViewDidRequestAuthenticationRevokation(TarvikSyncManagerTableCellView& cell) override;

    // Outlets, set once the window is loaded.
    platform::TextField* headingLabel() const { return m_headingLabel; }
    platform::Button* closeButton() const { return m_closeButton; }
    platform::Button* actionButton() const { return m_actionButton; }
    platform::Button* autoCloseButton() const { return m_autoCloseButton; }
    platform::View* containerView() const { return m_containerView; }

    void didEndSheetWithReturnCode(long returnCode) override;

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    void makeViewControllerVisible(const std::shared_ptr<platform::ViewController>& controller);
    std::shared_ptr<platform::ViewController> sharedControllerForPage(int page) const;
    void observeItems();
    void updateAutoCloseTitle();
    void endSheet(long returnCode);
    bool isOnScreen() const;

    TarvikSyncManager* m_syncManager;
    TarvikDocumentSyncPreferences::Ref m_preferences;
    std::shared_ptr<TarvikSyncManagerTableViewController> m_tableViewController;
    std::shared_ptr<TarvikSyncManagerProgressViewController> m_progressViewController;
    QString m_initialTask;
    std::shared_ptr<TarvikSyncManagerResultViewController> m_importResultViewController;
    std::shared_ptr<platform::ViewController> m_currentViewController;
    int m_initialPage = 0;
    bool m_syncStarted = false;
    bool m_isHiding = false;
    qint64 m_autoCloseCounter = kAutoCloseSeconds;
    std::unique_ptr<platform::Timer> m_autoCloseTimer;
    bool m_indeterminate = false;
    std::vector<platform::KeyValueObservation> m_itemObservations;
    platform::KeyValueObservation m_itemsObservation;

    QPointer<platform::TextField> m_headingLabel;
    QPointer<platform::Button> m_closeButton;
    QPointer<platform::Button> m_actionButton;
    QPointer<platform::Button> m_autoCloseButton;
    QPointer<platform::View> m_containerView;
};

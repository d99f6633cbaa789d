/*
 * Drives the sync manager's sheet: a heading, a container in which one page at a time (sync item
 * table, run progress or import result) slides in, and a bottom row with a countdown checkbox and
 * the close and action buttons. The manager calls in to switch pages, report the state of a run
 * and end the sheet. The sheet calls back on the manager when a button or a table cell asks for
 * something, and when it has closed for good. Key-value observations on the preferences' item list
 * and on each item's active flag keep the action button's count current. Deferred callbacks hold
 * only a weak self reference, and m_isHiding tells a temporary hide for an authorisation apart
 * from a final close.
 */
#include "src/app/TarvikSyncManagerSheetController.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikSyncManager.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentPrompts.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;
using Sheet = TarvikSyncManagerSheetController;

namespace {

// Selector names that the action table maps to handlers; the buttons made in loadWindow send them.
const QString kActionClicked = QStringLiteral("actionButtonClicked:");
const QString kCloseClicked = QStringLiteral("closeButtonClicked:");
const QString kAutoCloseClicked = QStringLiteral("autoCloseButtonClicked:");

// All frames in loadWindow are derived from this size: the heading sits at y 432 (470 − 38) and
// the container spans y 56 to 422, a height of 366.
const QSizeF kContentSize(600, 470);
constexpr double kMargin = 20.0;
constexpr double kButtonGap = 8.0;
// Return triggers the action button and Escape the close button; syncFinished later moves Escape
// onto the action button.
const QString kReturnKey = QStringLiteral("\r");
const QString kEscapeKey = QString(QChar(0x1B));

} // namespace

const ActionTable& Sheet::staticActionTable()
{
    // Built once, on first use, with the window controller's table passed as its parent.
    static const ActionTable table = ActionTableBuilder<Sheet>(&WindowController::staticActionTable())
                                         .action(kActionClicked, &Sheet::actionButtonClicked)
                                         .action(kCloseClicked, &Sheet::closeButtonClicked)
                                         .action(kAutoCloseClicked, &Sheet::autoCloseButtonClicked)
                                         .build();
    return table;
}

// Without a sync manager, m_preferences is null, so no observations are made and the active count
// stays at zero.
Sheet::TarvikSyncManagerSheetController(TarvikDocument* document, TarvikSyncManager* syncManager)
    : BaseSheetController(kFormName, document), m_syncManager(syncManager),
      m_preferences(syncManager ? syncManager->syncPreferences() : nullptr)
{
    // Observes the items present now; the observation below re-runs this whenever the item list
    // itself changes.
    observeItems();
    if (m_preferences) {
        // A source added while the sheet is open is counted and observed too.
        const WeakPtr<Sheet> self(this);
        // On a list change it rebuilds every item observation, recounts the action button's title
        // and reloads the table only if its view is already loaded, so a change never forces that
        // view to load.
        m_itemsObservation = m_preferences->observe(QStringLiteral("items"), 0, [self](const KeyValueChange&) {
            if (Sheet* sheet = self.get()) {
                sheet->observeItems();
                sheet->updateSyncAllButtonTitle();
                if (sheet->m_tableViewController->isViewLoaded())
                    sheet->m_tableViewController->reloadData();
            }
        });
    }
    // The table controller receives the same preferences that drive the count.
    m_tableViewController = std::make_shared<TarvikSyncManagerTableViewController>(m_preferences, this);
    m_progressViewController = std::make_shared<TarvikSyncManagerProgressViewController>();
}

// Stops the countdown first so its repeating timer cannot fire on a half-destroyed sheet, then
// stops the progress animation and drops the item observations.
Sheet::~TarvikSyncManagerSheetController()
{
    removeAutoCloseTimer();
    if (m_progressViewController)
        m_progressViewController->stopAnimation();
    m_itemObservations.clear();
}

void Sheet::observeItems()
{
    // Clears the old observations first, so repeated calls leave exactly one observation per
    // current item.
    m_itemObservations.clear();
    if (!m_preferences)
        return;
    const WeakPtr<Sheet> self(this);
    for (const TarvikSyncItem::Ref& item : m_preferences->items())
        m_itemObservations.push_back(item->observe(QStringLiteral("active"), 0, [self](const KeyValueChange&) {
            if (Sheet* sheet = self.get())
                sheet->updateSyncAllButtonTitle();
        }));
}

// The form: the heading at the top, the page container, and along the bottom the countdown on
// the left and the close and action buttons on the right.
void Sheet::loadWindow()
{
    // The sheet window and its content view share kContentSize; autoresizing masks keep the
    // heading and buttons pinned to their edges while the container grows with the window.
    std::unique_ptr<Window> window = makeSheetWindow(kContentSize);
    auto* content = new View(QRectF(QPointF(), kContentSize));
    m_headingLabel = TextField::labelWithString(QString());
    // Heading frame: y 470 − 38 = 432, inset by the margin on both sides (width 560).
    m_headingLabel->setFrame(QRectF(kMargin, kContentSize.height() - 38, kContentSize.width() - 2 * kMargin, 22));
    m_headingLabel->setFont(Font::boldSystemFont(15.0));
    m_headingLabel->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    content->addSubview(m_headingLabel);
    m_containerView = new View(QRectF(0, 56, kContentSize.width(), kContentSize.height() - 56 - 48));
    m_containerView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    content->addSubview(m_containerView);
    // The countdown checkbox stays hidden until startAutoCloseTimer shows it on the result page.
    m_autoCloseButton = makeSyncSheetButton(Button::Type::CheckBox, QRectF(kMargin, 18, 280, 20), this, kAutoCloseClicked);
    m_autoCloseButton->setHidden(true);
    m_autoCloseButton->setAutoresizingMask(ViewMaxXMargin | ViewMaxYMargin);
    content->addSubview(m_autoCloseButton);
    // Action button x = 600 − 20 − 100 = 480.
    m_actionButton = makeSyncSheetButton(Button::Type::Push, QRectF(kContentSize.width() - kMargin - 100, 14, 100, 28), this, kActionClicked);
    m_actionButton->setKeyEquivalent(kReturnKey);
    m_actionButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    content->addSubview(m_actionButton);
    // Close button x = 600 − 20 − 208 = 372, so its right edge at 472 sits kButtonGap (8) left of
    // the action button.
    m_closeButton = makeSyncSheetButton(Button::Type::Push, QRectF(kContentSize.width() - kMargin - 208, 14, 100, 28), this, kCloseClicked);
    m_closeButton->setKeyEquivalent(kEscapeKey);
    m_closeButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    content->addSubview(m_closeButton);
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    window->setContentView(content);
    setWindow(std::move(window));
}

// Applies titles and the initial page only once the outlets exist; a page that is already current
// is left alone.
void Sheet::windowDidLoad()
{
    m_headingLabel->setStringValue(localized(QStringLiteral("UI:OSX:SyncManager:Heading")));
    m_closeButton->setTitle(localized(QStringLiteral("UI:OSX:SyncManager:Button:Close")));
    updateSyncAllButtonTitle();
    if (!m_currentViewController) {
        if (const std::shared_ptr<ViewController> page = sharedControllerForPage(m_initialPage)) {
            if (page == m_progressViewController)
                m_progressViewController->setInitialTask(m_initialTask);
            makeViewControllerVisible(page);
        }
    }
    // A run that started before the window loaded found no action button in syncStarted, so its
    // Stop state is applied here.
    if (m_syncStarted) {
        m_closeButton->setHidden(true);
        m_actionButton->setTitle(localized(QStringLiteral("BTN:Stop")));
    }
    m_actionButton->sizeToFit();
}

// Uses windowIfLoaded so that asking never loads the window.
bool Sheet::isOnScreen() const
{
    const Window* sheet = windowIfLoaded();
    return sheet && sheet->isVisible();
}

// Calling again while visible only clears the hiding flag.
void Sheet::displaySheetForWindow(Window* window)
{
    m_isHiding = false;
    if (isOnScreen())
        return;
    BaseSheetController::displaySheetForWindow(window);
}

// A sheet that is not attached (hidden for an authorisation, or never shown) still closes for
// good when asked, so that its owner lets it go.
void Sheet::endSheet(long returnCode)
{
    const Window* sheet = windowIfLoaded();
    if (sheet && sheet->sheetParent()) {
        endSheetWithReturnCode(returnCode);
        return;
    }
    if (!m_isHiding) {
        const WeakPtr<Sheet> self(this);
        MainQueue::async([self, returnCode] {
            if (Sheet* controller = self.get())
                controller->didEndSheetWithReturnCode(returnCode);
        });
    }
}

// The flag is set before ending, so didEndSheetWithReturnCode keeps the countdown and the manager
// ignores the close.
void Sheet::hideSheet()
{
    m_isHiding = true;
    endSheet(1);
}

// Clearing the flag makes the end final, and the countdown is stopped so it cannot close the sheet
// a second time.
void Sheet::dismissSheet()
{
    m_isHiding = false;
    removeAutoCloseTimer();
    endSheet(0);
}

// Deferred to the main queue; true becomes return code 1 and false becomes 0. A sheet released
// before then does nothing.
void Sheet::delayedEndSheedWithReturnCode(bool returnCode)
{
    const WeakPtr<Sheet> self(this);
    MainQueue::async([self, returnCode] {
        if (Sheet* sheet = self.get())
            sheet->endSheet(returnCode ? 1 : 0);
    });
}

// The return code is not used. When hiding, the countdown is left as it was, and the manager
// ignores a hidden sheet anyway.
void Sheet::didEndSheetWithReturnCode(long)
{
    // The end of an earlier showing that arrives after the sheet was shown again.
    if (const Window* sheet = windowIfLoaded(); sheet && sheet->sheetParent())
        return;
    if (!m_isHiding)
        removeAutoCloseTimer();
    if (m_syncManager)
        m_syncManager->syncManagerSheetDidClose(*this);
}

// Pages -----------------------------------------------------------------------------------------

std::shared_ptr<ViewController> Sheet::sharedControllerForPage(int page) const
{
    // The result page is null until showResult first runs, and so is any unknown page;
    // makeViewControllerVisible ignores null.
    switch (page) {
    case TarvikSyncManagerPageTable:
        return m_tableViewController;
    case TarvikSyncManagerPageProgress:
        return m_progressViewController;
    case TarvikSyncManagerPageResult:
        return m_importResultViewController;
    default:
        return nullptr;
    }
}

ViewController* Sheet::controllerForPage(int page) const
{
    // Raw pointer only; the sheet keeps ownership.
    return sharedControllerForPage(page).get();
}

// The new page comes in from the right while the old one leaves to the left, in one group;
// the old page's view is taken out once the group has finished.
void Sheet::makeViewControllerVisible(const std::shared_ptr<ViewController>& controller)
{
    // Null or already-current controllers are ignored, so repeated calls for the same page never
    // restart the slide.
    if (!controller || controller == m_currentViewController)
        return;
    // Forces the window to load, so m_containerView exists before its bounds are read.
    window();
    const QRectF target = m_containerView->bounds();
    View* newView = controller->view();
    const std::shared_ptr<ViewController> previous = m_currentViewController;
    newView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    // With a previous page, the new view starts one width to the right (x 600 for a 600-wide
    // container); the first page is placed directly.
    newView->setFrame(previous ? target.translated(target.width(), 0) : target);
    if (newView->superview() != m_containerView)
        m_containerView->addSubview(newView);
    m_currentViewController = controller;
    // The first page appears without animation.
    if (!previous)
        return;

    // A guarded pointer lets the completion notice if the old view was destroyed during the slide.
    QPointer<View> oldView = previous->view();
    const WeakPtr<Sheet> self(this);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(kPageTransitionDuration);
            context.setTimingFunction(TimingFunction::easeInEaseOut());
            animator(*newView).setFrame(target);
            animator(*oldView).setFrame(target.translated(-target.width(), 0));
        },
        // The previous controller is held until then: its view is still in the container.
        [self, previous, oldView] {
            Sheet* sheet = self.get();
            // Came back meanwhile: it stays.
            if (!sheet || sheet->m_currentViewController == previous)
                return;
            if (oldView)
                oldView->removeFromSuperview();
            // The progress animation is stopped only after its page has fully left the screen.
            if (previous == sheet->m_progressViewController)
                sheet->m_progressViewController->stopAnimation();
        });
}

// Switching to the progress page also resets it to an indeterminate state with an empty task and
// message.
void Sheet::showPage(int page)
{
    makeViewControllerVisible(sharedControllerForPage(page));
    if (page == TarvikSyncManagerPageProgress)
        m_progressViewController->showProgressWithTask(QString(), QString(), true, 0.0);
}

// Returns the bottom row to its table state: countdown stopped and hidden, action button enabled
// on Return with a fresh count, close button shown again.
void Sheet::showTable()
{
    showPage(TarvikSyncManagerPageTable);
    removeAutoCloseTimer();
    if (m_autoCloseButton)
        m_autoCloseButton->setHidden(true);
    if (m_actionButton) {
        m_actionButton->setEnabled(true);
        m_actionButton->setKeyEquivalent(kReturnKey);
    }
    updateSyncAllButtonTitle();
    if (m_closeButton)
        m_closeButton->setHidden(false);
}

void Sheet::showProgressWithTask(const QString& task, const QString& message, bool indeterminate, double progress)
{
    // Only switches when needed, so repeated progress updates do not touch the page transition.
    if (m_currentViewController != m_progressViewController)
        makeViewControllerVisible(m_progressViewController);
    m_progressViewController->showProgressWithTask(task, message, indeterminate, progress);
}

// An equal result keeps the existing controller, which is then already current and does not slide
// again. A different result builds a new controller that slides in over the old one.
void Sheet::showResult(const TarvikImportResult& result)
{
    // A later run's counts get a page of their own.
    if (!m_importResultViewController || !(m_importResultViewController->importResult() == result))
        m_importResultViewController = std::make_shared<TarvikSyncManagerResultViewController>(result);
    makeViewControllerVisible(m_importResultViewController);
    startAutoCloseTimer();
    syncFinished();
}

void Sheet::showErrorAndReturn(const Error& error)
{
    // When the sheet is on screen the error is shown on it; when it is hidden or not yet shown, it
    // goes on the manager's host window.
    Window* host = isOnScreen() ? window() : (m_syncManager ? m_syncManager->hostWindow() : nullptr);
    const QString name = tarvikDocument() ? tarvikDocument()->displayName() : QString();
    const WeakPtr<Sheet> self(this);
    // The manager is told only when the sheet still exists when the prompt is dismissed.
    DocumentPrompts::current().presentError(error, name, host, [self] {
        if (Sheet* sheet = self.get(); sheet && sheet->m_syncManager)
            sheet->m_syncManager->didFinishPresentingSyncError();
    });
}

// Buttons ---------------------------------------------------------------------------------------

void Sheet::syncStarted()
{
    // The flag is recorded even before the window loads, so windowDidLoad can apply the Stop state
    // later.
    m_syncStarted = true;
    if (!m_actionButton)
        return;
    m_closeButton->setHidden(true);
    m_actionButton->setEnabled(true);
    m_actionButton->setTitle(localized(QStringLiteral("BTN:Stop")));
    m_actionButton->sizeToFit();
}

void Sheet::syncStopping()
{
    if (!m_actionButton)
        return;
    // Disabled so that a second stop request cannot be sent while stopping.
    m_actionButton->setEnabled(false);
    m_actionButton->setTitle(localized(QStringLiteral("BTN:Stopping")));
    m_actionButton->sizeToFit();
}

void Sheet::syncFinished()
{
    // Loads the window so the buttons exist.
    window();
    // The action button closes now; a second close button would only repeat it.
    m_closeButton->setHidden(true);
    m_actionButton->setEnabled(true);
    m_actionButton->setTitle(localized(QStringLiteral("UI:OSX:SyncManager:Button:Close")));
    // The action button takes over the close button's Escape key equivalent, and with it loses
    // Return.
    m_actionButton->setKeyEquivalent(m_closeButton->keyEquivalent());
    m_actionButton->sizeToFit();
}

// Counts only items that are both active and need no setup; it is zero without preferences.
int Sheet::numberOfActiveItems() const
{
    int count = 0;
    if (m_preferences)
        for (const TarvikSyncItem::Ref& item : m_preferences->items())
            if (item->active() && !item->requiresSetup())
                ++count;
    return count;
}

// Retitles the button with the count, then right-aligns both buttons. Example: a 120-wide action
// button in a 600-wide container lands at x 460, and a 90-wide close button at 460 − 8 − 90 = 362.
void Sheet::updateSyncAllButtonTitle()
{
    if (!m_actionButton)
        return;
    const int count = numberOfActiveItems();
    m_actionButton->setTitle(count < 1 ? localized(QStringLiteral("UI:OSX:SyncManager:SyncNothing"))
                                       : localizedFormat(QStringLiteral("UI:OSX:SyncManager:SyncAll"), count));
    m_actionButton->sizeToFit();
    // Both buttons keep their right edges in a row.
    m_actionButton->setFrameOrigin(QPointF(m_containerView->frame().width() - kMargin - m_actionButton->frame().width(),
                                           m_actionButton->frame().y()));
    m_closeButton->sizeToFit();
    m_closeButton->setFrameOrigin(QPointF(m_actionButton->frame().x() - kButtonGap - m_closeButton->frame().width(),
                                          m_closeButton->frame().y()));
}

// On the result page the button closes the sheet with code 1 after stopping the countdown; on any
// other page the manager decides what the action means.
void Sheet::actionButtonClicked(const ActionArgument&)
{
    if (m_importResultViewController && m_currentViewController == m_importResultViewController) {
        removeAutoCloseTimer();
        endSheet(1);
        return;
    }
    if (m_syncManager)
        m_syncManager->executeAction();
}

void Sheet::closeButtonClicked(const ActionArgument&)
{
    // Stops the countdown first so it cannot fire after the sheet has been asked to end.
    removeAutoCloseTimer();
    endSheet(0);
}

// Countdown -------------------------------------------------------------------------------------

void Sheet::startAutoCloseTimer()
{
    // Loads the window, resets the count to kAutoCloseSeconds and shows the checkbox; the stored
    // preference decides whether it runs.
    window();
    m_autoCloseCounter = kAutoCloseSeconds;
    m_autoCloseButton->setHidden(false);
    if (AppPreferences::sharedPreferences().autoDismissSyncManagerSheet()) {
        restartAutoCloseTimer();
    } else {
        // Switched off by the user: shown, not running, until switched on again.
        removeAutoCloseTimer();
        updateAutoCloseTitle();
    }
}

// Removing first keeps at most one timer. The title is drawn while no timer exists (checkbox off),
// and the checkbox is set on once the repeating one-second timer exists.
void Sheet::restartAutoCloseTimer()
{
    removeAutoCloseTimer();
    updateAutoCloseTitle();
    const WeakPtr<Sheet> self(this);
    m_autoCloseTimer = Timer::scheduled(1.0, true, [self](Timer&) {
        if (Sheet* sheet = self.get())
            sheet->autoCloseTimerExpired();
    });
    if (m_autoCloseButton)
        m_autoCloseButton->setState(ControlStateValueOn);
}

// Counts above 1 use the plural key (5 through 2); 1 and 0 use the singular key.
void Sheet::updateAutoCloseTitle()
{
    if (!m_autoCloseButton)
        return;
    const QString key = m_autoCloseCounter > 1 ? QStringLiteral("UI:OSX:SyncManager:AutoCloseIn:Plural:%ld")
                                               : QStringLiteral("UI:OSX:SyncManager:AutoCloseIn:Singular:%ld");
    m_autoCloseButton->setTitle(localizedFormat(key, m_autoCloseCounter));
    m_autoCloseButton->setState(m_autoCloseTimer ? ControlStateValueOn : ControlStateValueOff);
}

// From 5, the ticks show 4, 3, 2, 1 and 0; at 0 the timer is removed and the sheet closes as if
// Close were pressed (code 0).
void Sheet::autoCloseTimerExpired()
{
    --m_autoCloseCounter;
    updateAutoCloseTitle();
    if (m_autoCloseCounter <= 0) {
        removeAutoCloseTimer();
        closeButtonClicked(ActionArgument());
    }
}

// Does nothing without a timer; otherwise it invalidates the timer and unchecks the box.
void Sheet::removeAutoCloseTimer()
{
    if (!m_autoCloseTimer)
        return;
    m_autoCloseTimer->invalidate();
    m_autoCloseTimer.reset();
    if (m_autoCloseButton)
        m_autoCloseButton->setState(ControlStateValueOff);
}

// Toggles from the timer's presence and stores the choice. Resuming keeps the current count, so a
// countdown paused at 3 continues from 3.
void Sheet::autoCloseButtonClicked(const ActionArgument&)
{
    const bool restart = !m_autoCloseTimer;
    if (restart)
        restartAutoCloseTimer();
    else
        removeAutoCloseTimer();
    AppPreferences::sharedPreferences().setAutoDismissSyncManagerSheet(restart);
}

// Keys and cells --------------------------------------------------------------------------------

void Sheet::flagsChanged(const Event& event)
{
    // Each modifier change sets the flag from whether Option is held at that moment, so releasing
    // Option clears it again.
    if (m_syncManager)
        m_syncManager->setResyncEverything((event.modifierFlags() & OptionKeyMask) != 0);
    BaseSheetController::flagsChanged(event);
}

void Sheet::tarvikSyncManagerTableCellViewDidRequestSetup(TarvikSyncManagerTableCellView& cell)
{
    // A cell without an item is ignored.
    if (m_syncManager && cell.item())
        m_syncManager->setupSyncItem(cell.item());
}

void Sheet::tarvikSyncManagerTableCellViewDidRequestSync(TarvikSyncManagerTableCellView& cell)
{
    // A cell without an item, or a sheet without a manager, sends nothing.
    if (m_syncManager && cell.item())
        m_syncManager->syncUsingItem(cell.item());
}

void Sheet::tarvikSyncManagerTableCellViewDidRequestAuthenticationRevokation(TarvikSyncManagerTableCellView& cell)
{
    // Clears the stored info for the item's type, then recounts, since that item may now need
    // setup and drop out of the count.
    if (m_preferences && cell.item())
        m_preferences->setInfoForType(std::nullopt, cell.item()->type());
    updateSyncAllButtonTitle();
}

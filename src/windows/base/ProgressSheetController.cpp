/*
 * Builds the progress sheet's form in code, fills it from the subclass text hooks, and routes the
 * stop button through the action table to a hook that subclasses override. loadWindow places every
 * row at fixed points in a 440 by 124 content view whose y grows upward, and awakeFromNib relies
 * on the fields it sets: it hides the sub message and stop rows whose texts are null and shrinks
 * the window by their height. updateProgressWithMessage switches between the turning and the
 * determinate indicator. The save-progress subclass is fed by notifications that may come from the
 * saving thread, so its static handler touches the sheet only on the main queue, through a weak
 * pointer.
 */
#include "src/windows/base/ProgressSheetController.h"
#include "src/core/data/TarvikData.h"
#include "framework/controls/QZApplicationIcon.h"
#include "framework/controls/QZSimpleImageView.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// The same selector string goes into the action table and onto the stop button; a click reaches
// stopAction only while the two match.
const QString kStopAction = QStringLiteral("stopAction:");

// Every label gets tail truncation, widens with the sheet, and has a flexible bottom margin so it
// keeps its distance from the top edge.
TextField* makeLabel(const QRectF& frame, const Font& font)
{
    TextField* label = TextField::labelWithString(QString());
    label->setFrame(frame);
    label->setFont(font);
    label->setLineBreakMode(LineBreakMode::TruncateTail);
    label->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    return label;
}

// The upper edge in the content's upward coordinates: the sub message at y 52 with height 17 gives
// 69, and the stop button at 12 plus 28 gives 40.
double topOf(const View* view)
{
    return view->frame().y() + view->frame().height();
}

} // namespace

// Chained to the window controller's table so inherited actions still resolve; the table is built
// once, on the first call.
const ActionTable& ProgressSheetController::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<ProgressSheetController>(&WindowController::staticActionTable())
                                         .action(kStopAction, &ProgressSheetController::stopAction)
                                         .build();
    return table;
}

ProgressSheetController::ProgressSheetController(Document* document) : BaseSheetController(kFormName, document) {}

// The form: the icon, the main message and the indicator on the top row, the sub message below,
// the stop button at the bottom right.
void ProgressSheetController::loadWindow()
{
    std::unique_ptr<Window> window = makeSheetWindow(QSizeF(440, 124));
    auto* content = new View(QRectF(0, 0, 440, 124));
    // At y 76 with height 36 the icon's top sits 12 points under the 124-point top edge, level
    // with the main message row.
    m_iconView = new QZSimpleImageView(QRectF(16, 76, 36, 36));
    m_iconView->setAutoresizingMask(ViewMinYMargin);
    content->addSubview(m_iconView);
    m_mainMessage = makeLabel(QRectF(64, 85, 316, 18), Font::boldSystemFont(13.0));
    content->addSubview(m_mainMessage);
    m_progressIndicator = new QZUIProgressView(QRectF(394, 79, 30, 30)); // up to 30 points it insets by 1 only
    m_progressIndicator->setAutoresizingMask(ViewMinXMargin | ViewMinYMargin);
    content->addSubview(m_progressIndicator);
    m_subMessage = makeLabel(QRectF(64, 52, 360, 17), Font::systemFont(Font::smallSystemFontSize()));
    content->addSubview(m_subMessage);
    // At x 340 with width 84 the button ends 16 points before the right edge; its flexible left
    // and top margins keep it in the bottom right corner.
    m_stopButton = new Button(Button::Type::Push, QRectF(340, 12, 84, 28));
    m_stopButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    m_stopButton->setTarget(this);
    m_stopButton->setAction(kStopAction);
    content->addSubview(m_stopButton);
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    window->setContentView(content);
    setWindow(std::move(window));
}

void ProgressSheetController::awakeFromNib()
{
    m_iconView->setImage(QZApplicationIcon());
    m_mainMessage->setStringValue(mainMessage());
    // Height to take off the sheet, summed over the rows that are left out.
    double shrink = 0.0;
    const QString sub = subMessage();
    if (!sub.isNull()) {
        m_subMessage->setStringValue(sub);
    } else {
        // A missing sub message removes the strip between its top and the button's top: 69 minus
        // 40 gives 29 points.
        shrink = topOf(m_subMessage) - topOf(m_stopButton);
        m_subMessage->setHidden(true);
    }
    const QString title = buttonTitle();
    if (!title.isNull()) {
        m_stopButton->setTitle(title);
    } else {
        m_stopButton->setHidden(true);
        // A missing button also removes the 40 points from its top down to the bottom. With
        // neither row, 29 plus 40 gives 69, so the 124-point sheet becomes 55 points high; with
        // only the button missing, 40 points come off.
        shrink += topOf(m_stopButton);
    }
    if (shrink > 0.0) {
        Window* sheet = windowIfLoaded();
        QRectF frame = sheet->frame();
        frame.setHeight(frame.height() - shrink);
        sheet->setFrame(frame, false);
    }
    // The indicator turns from the start, until a non-negative progress arrives through
    // updateProgressWithMessage.
    m_progressIndicator->setIndeterminate(true, false);
    m_progressIndicator->setProgress(0.0, false);
    m_progressIndicator->startAnimation();
}

// Does nothing in the base; subclasses override it to react to the stop button.
void ProgressSheetController::stopProgressClicked(const ActionArgument&) {}

void ProgressSheetController::stopAction(const ActionArgument& sender)
{
    stopProgressClicked(sender);
}

void ProgressSheetController::updateProgressWithMessage(const QString& message, double progress)
{
    // Called only to make sure the window, and with it the fields set below, is loaded before they
    // are used.
    window();
    if (!message.isNull())
        m_subMessage->setStringValue(message);
    if (progress < 0.0) {
        // Turning, not driven towards the negative value.
        m_progressIndicator->setIndeterminate(true);
        m_progressIndicator->startAnimation();
        return;
    }
    // Leaves the turning mode and animates to the share; a save notification with total 200 and
    // counter 50 arrives here as 0.25.
    m_progressIndicator->setIndeterminate(false);
    m_progressIndicator->setProgress(progress, true);
}

void ProgressSheetController::dismissProgress()
{
    // Always ends with code 0, and the base didEndSheetWithReturnCode ignores the code.
    endSheetWithReturnCode(0);
}

void ProgressSheetController::didEndSheetWithReturnCode(long) {}

// ---------------------------------------------------------------------------------------------

DocumentSaveProgressSheetController::DocumentSaveProgressSheetController(Document* document)
    : ProgressSheetController(document)
{
    // Without a data root nothing is observed, and the indicator keeps turning until the sheet is
    // dismissed.
    Object* data = tarvikDataObject();
    if (!data)
        return;
    // Made here, on the main thread: the handler runs on the saving thread and must not touch
    // the controller there.
    const WeakPtr<DocumentSaveProgressSheetController> self(this);
    // The observation is kept in a field, so it lasts as long as the controller; the handler holds
    // only the weak pointer, never this.
    m_progressObservation = NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityDocumentSavingProgressNotificationName, data,
        [self](const Notification& notification) { documentLoadingProgressNotification(self, notification); });
}

QString DocumentSaveProgressSheetController::mainMessage() const
{
    return QStringLiteral("Preparing Tarvik data…");
}

void DocumentSaveProgressSheetController::documentLoadingProgressNotification(const WeakPtr<DocumentSaveProgressSheetController>& sheet,
                                                                              const Notification& notification)
{
    // Both figures are read on the posting thread and copied by value into the queued block, so
    // nothing of the notification is used after this function returns.
    const double total = notification.userInfo.value(kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName).toDouble();
    const double counter = notification.userInfo.value(kTarvikDataActivityDocumentLoadingProgressCounterKeyName).toDouble();
    MainQueue::async([sheet, total, counter] {
        // Skips the update when the controller has gone before the block runs, or when the total
        // is zero or less, which also avoids dividing by zero; the null message leaves the sub
        // message as it is.
        if (DocumentSaveProgressSheetController* controller = sheet.get(); controller && total > 0.0)
            controller->updateProgressWithMessage(QString(), counter / total);
    });
}

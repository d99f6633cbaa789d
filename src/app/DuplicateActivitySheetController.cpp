/*
 * Builds and runs a sheet that asks for the date of an activity's copy. The constructor seeds
 * m_date from the activity. loadWindow lays the controls out in code, and windowDidLoad titles
 * them and puts m_date into the picker; from then on datePicked copies each picker change back
 * into m_date. Duplicate and Cancel end the sheet with codes 1 and 0, and
 * didEndSheetWithReturnCode turns the code into the optional date that the delegate receives.
 */
#include "src/app/DuplicateActivitySheetController.h"

#include "src/core/model/Activity.h"

#include "platform/core/Localization.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Sizes are in points, and the margin sits on both sides, so the message spans 360 - 2 × 20 = 320.
constexpr double kDuplicateSheetWidth = 360.0;
constexpr double kDuplicateSheetHeight = 120.0;
constexpr double kDuplicateSheetMargin = 20.0;
// Only the Duplicate code yields a date in didEndSheetWithReturnCode; Cancel, or any other code,
// yields none.
constexpr long kDuplicateSheetReturnDuplicate = 1;
constexpr long kDuplicateSheetReturnCancel = 0;

// Each selector is both registered in the action table and set as a control's action, so the two
// uses must stay the same string.
const QString kCancelAction = QStringLiteral("cancel:");
const QString kDuplicateAction = QStringLiteral("duplicate:");
const QString kDatePickedAction = QStringLiteral("duplicateSheetDatePicked:");

} // namespace

const ActionTable& DuplicateActivitySheetController::staticActionTable()
{
    using Self = DuplicateActivitySheetController;
    // Built once and chained onto the base sheet's table, so the base actions still resolve for
    // this controller.
    static const ActionTable table = ActionTableBuilder<Self>(&BaseSheetController::staticActionTable())
                                         .action(kCancelAction, &Self::cancel)
                                         .action(kDuplicateAction, &Self::duplicate)
                                         .action(kDatePickedAction, &Self::datePicked)
                                         .build();
    return table;
}

// A null activity, or one without a date, starts the sheet at the current time.
DuplicateActivitySheetController::DuplicateActivitySheetController(const std::shared_ptr<Activity>& activity,
                                                                   Document* document)
    : BaseSheetController(kFormName, document),
      m_date(activity && activity->date() ? *activity->date() : Date::now())
{
}

void DuplicateActivitySheetController::setDate(Date date)
{
    // Before the window loads there is no picker; windowDidLoad copies m_date into it later.
    m_date = date;
    if (m_datePicker)
        m_datePicker->setDateValue(date);
}

// The interface "DuplicateActivitySheet", laid out in code (y up): the message and the date
// above Cancel and Duplicate.
void DuplicateActivitySheetController::loadWindow()
{
    // With y up, the message at y 84 (top edge 104) sits 16 below the 120-high top, the picker at
    // 52 and the buttons at 12. MinYMargin keeps the upper controls at the top on resize, and
    // MaxYMargin keeps the buttons at the bottom.
    std::unique_ptr<Window> window = makeSheetWindow(QSizeF(kDuplicateSheetWidth, kDuplicateSheetHeight));
    auto* content = new View(QRectF(0, 0, kDuplicateSheetWidth, kDuplicateSheetHeight));
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    const double innerWidth = kDuplicateSheetWidth - 2 * kDuplicateSheetMargin;
    m_messageLabel = TextField::labelWithString(QString());
    m_messageLabel->setFrame(QRectF(kDuplicateSheetMargin, 84, innerWidth, 20));
    m_messageLabel->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    content->addSubview(m_messageLabel);
    m_datePicker = new DatePicker(QRectF(kDuplicateSheetMargin, 52, 200, 24));
    m_datePicker->setElements(DatePicker::YearMonthDay | DatePicker::HourMinute);
    m_datePicker->setTarget(this);
    m_datePicker->setAction(kDatePickedAction);
    m_datePicker->setAutoresizingMask(ViewMinYMargin);
    content->addSubview(m_datePicker);
    // Cancel starts at 360 - 20 - 186 = 154 and ends at 244. Duplicate starts at 250 and ends at
    // 340, the right margin, leaving 6 between them. MinXMargin keeps both on the right. Escape
    // triggers Cancel and Return triggers Duplicate.
    m_cancelButton = new Button(Button::Type::Push, QRectF(kDuplicateSheetWidth - kDuplicateSheetMargin - 186, 12, 90, 28));
    m_cancelButton->setTarget(this);
    m_cancelButton->setAction(kCancelAction);
    m_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    m_cancelButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    content->addSubview(m_cancelButton);
    m_duplicateButton = new Button(Button::Type::Push, QRectF(kDuplicateSheetWidth - kDuplicateSheetMargin - 90, 12, 90, 28));
    m_duplicateButton->setTarget(this);
    m_duplicateButton->setAction(kDuplicateAction);
    m_duplicateButton->setKeyEquivalent(QStringLiteral("\r"));
    m_duplicateButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    content->addSubview(m_duplicateButton);
    window->setContentView(content);
    setWindow(std::move(window));
}

void DuplicateActivitySheetController::windowDidLoad()
{
    // Runs after loadWindow has set the outlets, which are used here without checks.
    BaseSheetController::windowDidLoad();
    m_messageLabel->setStringValue(localized(QStringLiteral("UI:OSX:DuplicateActivity:Message")));
    m_cancelButton->setTitle(localized(QStringLiteral("UI:Button:Cancel")));
    m_duplicateButton->setTitle(localized(QStringLiteral("UI:OSX:DuplicateActivity:Duplicate")));
    m_datePicker->setDateValue(m_date);
}

void DuplicateActivitySheetController::datePicked(const ActionArgument&)
{
    // The QPointer clears itself if the picker is destroyed, and m_date then stays as it was.
    if (m_datePicker)
        m_date = m_datePicker->dateValue();
}

void DuplicateActivitySheetController::cancel(const ActionArgument&)
{
    endSheetWithReturnCode(kDuplicateSheetReturnCancel);
}

void DuplicateActivitySheetController::duplicate(const ActionArgument&)
{
    // Ends the edit in the picker, so the typed date counts.
    if (Window* sheet = windowIfLoaded())
        sheet->makeFirstResponder(sheet);
    endSheetWithReturnCode(kDuplicateSheetReturnDuplicate);
}

void DuplicateActivitySheetController::didEndSheetWithReturnCode(long returnCode)
{
    // A delegate that isn't a DuplicateActivitySheetDelegate is told nothing.
    auto* receiver = dynamic_cast<DuplicateActivitySheetDelegate*>(delegate());
    if (!receiver)
        return;
    receiver->duplicateActivitySheetDidClose(
        *this, returnCode == kDuplicateSheetReturnDuplicate ? std::optional<Date>(m_date) : std::nullopt);
}

/*
 * Builds the event editor's form in code and binds each control's value through one
 * ObjectController whose content object is the event. It also turns the two buttons into the
 * doneEdit: and cancelEditing: actions. The constructor only stores the data and sets the
 * controller's content. loadView lays out the rows, then binds the controls and attaches location
 * completion, so bindings exist only once the view has loaded. Saving commits any pending edit
 * and, for a new event, sets the flag the opener reads after the popover has closed.
 */
#include "src/views/EventDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/Localization.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TextField.h"
#include "src/core/data/TarvikSelectionChoices.h"

#include <QCompleter>
#include <QLineEdit>

using namespace platform;

namespace {

// Layout sizes in points; kEventRow is used only to size the whole view, while each row itself
// advances by its own height plus 8.
constexpr double kEventMargin = 16.0;
constexpr double kEventWidth = 320.0;
constexpr double kEventLabelWidth = 74.0;
constexpr double kEventRow = 30.0;

} // namespace

const ActionTable& EventDetailsViewController::staticActionTable()
{
    using Self = EventDetailsViewController;
    // Chains to the base class's table so that actions declared there still resolve; the
    // function-local static builds the table once, on the first call.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("cancelEditing:"), &Self::cancelEditing)
                                         .build();
    return table;
}

EventDetailsViewController::EventDetailsViewController(TarvikData::Ref tarvikData, const TarvikEvent::Ref& event,
                                                       bool isNewEvent)
    : m_tarvikData(std::move(tarvikData)),
      m_preferences(&AppPreferences::sharedPreferences()),
      m_isNewEvent(isNewEvent),
      m_eventController(std::make_shared<ObjectController>()),
      m_durationTransformer(std::make_shared<TimeIntervalValueTransformer>())
{
    // Going through setEvent also hands the event to the object controller, so the bindings made
    // later in loadView see it as their selection.
    setEvent(event);
}

EventDetailsViewController::~EventDetailsViewController()
{
    // Unbinds the controls loadView created; if the view never loaded they are all null and are
    // skipped. The two buttons have no value binding and are not listed.
    for (Control* control : std::initializer_list<Control*>{m_nameField, m_datePicker, m_allDayButton, m_timePicker,
                                                            m_durationField, m_locationField, m_notesField})
        if (control)
            control->unbind(BindingName::Value);
}

void EventDetailsViewController::setEvent(const TarvikEvent::Ref& event)
{
    m_event = event;
    // Replacing the content object moves every bound control on to the new event.
    m_eventController->setContentObject(event);
}

QStringList EventDetailsViewController::locationChoices() const
{
    // Null data, or data without selection choices, yields an empty list, and offerLocationChoices
    // then adds no completer.
    TarvikSelectionChoices* choices = m_tarvikData ? m_tarvikData->selectionChoices() : nullptr;
    return choices ? choices->locations() : QStringList();
}

QString EventDetailsViewController::saveButtonTitle() const
{
    // A new event's button reads Add Event, an existing one's Done.
    return localized(m_isNewEvent ? QStringLiteral("UI-EVENTS:Add Event") : QStringLiteral("UI-EVENTS:Done"));
}

void EventDetailsViewController::loadView()
{
    // A label column and a field column, from the top; the buttons at the bottom right.
    const double height = kEventMargin + 6 * kEventRow + 60 + 12 + 28 + 12;
    // Height is 16 + 6 × 30 + 60 + 12 + 28 + 12 = 308: the margin, six row steps, the notes room,
    // and the 28-point button band with 12 points above and below it.
    auto* root = new View(QRectF(0, 0, kEventWidth, height));
    // fieldX = 16 + 74 + 6 = 96, so full-width fields are 320 − 96 − 16 = 208 points wide.
    const double fieldX = kEventMargin + kEventLabelWidth + 6;
    const double fieldWidth = kEventWidth - fieldX - kEventMargin;
    double top = kEventMargin;
    // y grows upwards, so each control is placed at height − top − its height, and then top moves
    // down by that height plus 8. Example: the first row has top = 16, so the control's y is 308 −
    // 16 − 22 = 270 and the next top is 46. The 17-point label sits at height − top − 19, level
    // with a 22-point control.
    auto row = [&](const char* labelKey, auto* control, double width, double controlHeight = 22) {
        auto* label = TextField::labelWithString(localized(QString::fromLatin1(labelKey)));
        label->setFrame(QRectF(kEventMargin, height - top - 19, kEventLabelWidth, 17));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        root->addSubview(label);
        control->setFrame(QRectF(fieldX, height - top - controlHeight, width, controlHeight));
        root->addSubview(control);
        top += controlHeight + 8;
        return control;
    };
    m_nameField = row("UI-EVENTS:Name", new TextField, fieldWidth);
    m_datePicker = row("UI-EVENTS:Date", new DatePicker, 130.0);
    m_datePicker->setElements(DatePicker::YearMonthDay);
    m_timePicker = row("UI-EVENTS:Time", new DatePicker, 90.0);
    m_timePicker->setElements(DatePicker::HourMinute);
    // The All Day checkbox shares the time row, 100 points right of the field column and 2 points
    // above the picker's bottom, and does not advance top.
    m_allDayButton = new Button(Button::Type::CheckBox, QRectF(fieldX + 100, m_timePicker->frame().y() + 2, 100, 18));
    m_allDayButton->setTitle(localized(QStringLiteral("UI-EVENTS:All Day")));
    root->addSubview(m_allDayButton);
    m_durationField = row("UI-EVENTS:Duration", new TextField, 90.0);
    m_locationField = row("UI-EVENTS:Location", new TextField, fieldWidth);
    // Notes get a 60-point-high field, the tallest row.
    m_notesField = row("UI-EVENTS:Notes", new TextField, fieldWidth, 60.0);

    // The buttons sit 12 points above the bottom edge at the right: save from x = 320 − 16 − 100 =
    // 204, cancel 106 points further left at x = 98.
    m_saveButton = new Button(Button::Type::Push, QRectF(kEventWidth - kEventMargin - 100, 12, 100, 28));
    m_saveButton->setTitle(saveButtonTitle());
    m_saveButton->setTarget(this);
    m_saveButton->setAction(QStringLiteral("doneEdit:"));
    // Return triggers save.
    m_saveButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_saveButton);
    m_cancelButton = new Button(Button::Type::Push, QRectF(kEventWidth - kEventMargin - 206, 12, 100, 28));
    m_cancelButton->setTitle(localized(QStringLiteral("UI:Button:Cancel")));
    m_cancelButton->setTarget(this);
    m_cancelButton->setAction(QStringLiteral("cancelEditing:"));
    root->addSubview(m_cancelButton);
    setView(root);
    // Binding and completion come after setView because both need the controls made above.
    bindControls();
    offerLocationChoices();
}

void EventDetailsViewController::bindControls()
{
    const QVariantMap options{{BindingOption::RaisesForNotApplicableKeys, true}};
    const std::pair<Control*, const char*> plain[] = {
        {m_nameField, "selection.name"},         {m_datePicker, "selection.date"},
        {m_timePicker, "selection.timeOfDay"},   {m_allDayButton, "selection.allDay"},
        {m_locationField, "selection.location"}, {m_notesField, "selection.notes"},
    };
    // Each key path goes through the controller's selection, which is the event set as its
    // content.
    for (const auto& [control, keyPath] : plain)
        control->bind(BindingName::Value, m_eventController, QString::fromLatin1(keyPath), options);
    // Only duration gets a value transformer, the shared time-interval one; it keeps the
    // raise-for-missing-key option of the others.
    QVariantMap durationOptions = options;
    durationOptions.insert(BindingOption::ValueTransformer,
                           QVariant::fromValue(std::static_pointer_cast<ValueTransformer>(m_durationTransformer)));
    m_durationField->bind(BindingName::Value, m_eventController, QStringLiteral("selection.duration"), durationOptions);
}

void EventDetailsViewController::offerLocationChoices()
{
    const QStringList choices = locationChoices();
    QLineEdit* editor = m_locationField->lineEditor();
    // No choices, or a field without a line editor, leaves the location field without completion.
    if (choices.isEmpty() || !editor)
        return;
    // The completer is parented to the editor, so Qt deletes it with the editor; matching ignores
    // case.
    auto* completer = new QCompleter(choices, editor);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    editor->setCompleter(completer);
}

void EventDetailsViewController::disconnectObject()
{
    // With no event there is nothing to commit; otherwise text still being edited is written to
    // the event before the popover lets go.
    if (!m_event)
        return;
    m_eventController->commitEditing();
}

void EventDetailsViewController::cancelEdits()
{
    // Edits not yet committed are dropped.
    m_eventController->discardEditing();
}

void EventDetailsViewController::doneEdit(const ActionArgument&)
{
    // Only a new event sets the flag; an existing one is edited in place. Committing before
    // finishEditing keeps text that is still being typed.
    if (m_isNewEvent)
        m_wantsEventAdded = true;
    m_eventController->commitEditing();
    finishEditing();
}

void EventDetailsViewController::cancelEditing(const ActionArgument&)
{
    // Forwards to the base class's cancel path, which is what the cancelEditing: action reaches.
    QZShapeWindowViewController::cancelEditing();
}

EventDetailsWindowController::EventDetailsWindowController(TarvikData::Ref tarvikData, const TarvikEvent::Ref& event,
                                                           bool isNewEvent, Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    // The view controller is made once, here, and owned by the window controller.
    setViewController(std::make_unique<EventDetailsViewController>(std::move(tarvikData), event, isNewEvent));
}

EventDetailsViewController* EventDetailsWindowController::eventViewController() const
{
    // The static_cast holds because the constructor installs an EventDetailsViewController.
    return static_cast<EventDetailsViewController*>(viewController());
}

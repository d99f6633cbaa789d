#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikEvent.h"

#include <memory>

class AppPreferences;
class TimeIntervalValueTransformer;
namespace platform {
class Button;
class DatePicker;
class ObjectController;
class TextField;
} // namespace platform

// The editor of a calendar event ("EventDetails"): name, date, time of day or all day,
// duration, location (completed from the document's places) and notes. The controls edit the
// event at once. A new event is not in the document: confirming it with the save button only
// sets wantsEventAdded, and the opener adds it when the popover has closed.
class EventDetailsViewController : public QZShapeWindowViewController {
    PLATFORM_ACTION_TABLE
public:
    EventDetailsViewController(TarvikData::Ref tarvikData, const TarvikEvent::Ref& event, bool isNewEvent);
    ~EventDetailsViewController() override;

    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    AppPreferences* preferences() const { return m_preferences; }
    const TarvikEvent::Ref& event() const { return m_event; }
    void setEvent(const TarvikEvent::Ref& event);
    bool isNewEvent() const { return m_isNewEvent; }
    bool wantsEventAdded() const { return m_wantsEventAdded; }
    QStringList locationChoices() const;
    QString saveButtonTitle() const;
    const std::shared_ptr<platform::ObjectController>& eventController() const { return m_eventController; }

    void disconnectObject() override;
    void cancelEdits() override;
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void cancelEditing(const platform::ActionArgument& sender = nullptr);

    platform::TextField* nameField() const { return m_nameField; }
    platform::TextField* locationField() const { return m_locationField; }
    platform::TextField* durationField() const { return m_durationField; }
    platform::DatePicker* datePicker() const { return m_datePicker; }
    platform::Button* saveButton() const { return m_saveButton; }
    platform::Button* cancelButton() const { return m_cancelButton; }

protected:
    void loadView() override;

private:
    void bindControls();
    void offerLocationChoices();

    TarvikData::Ref m_tarvikData;
    AppPreferences* m_preferences = nullptr;
    TarvikEvent::Ref m_event;
    bool m_isNewEvent = false;
    bool m_wantsEventAdded = false;
    std::shared_ptr<platform::ObjectController> m_eventController;
    std::shared_ptr<TimeIntervalValueTransformer> m_durationTransformer;
    platform::TextField* m_nameField = nullptr;
    platform::DatePicker* m_datePicker = nullptr;
    platform::Button* m_allDayButton = nullptr;
    platform::DatePicker* m_timePicker = nullptr;
    platform::TextField* m_durationField = nullptr;
    platform::TextField* m_locationField = nullptr;
    platform::TextField* m_notesField = nullptr;
    platform::Button* m_saveButton = nullptr;
    platform::Button* m_cancelButton = nullptr;
};

// The event editor's popover; the opener is its delegate and reads the two answers below
// when it has closed.
class EventDetailsWindowController : public QZShapeWindowController {
public:
    EventDetailsWindowController(TarvikData::Ref tarvikData, const TarvikEvent::Ref& event, bool isNewEvent,
                                 platform::Window* parentWindow = nullptr, const QRectF& anchorFrame = QRectF());
    EventDetailsViewController* eventViewController() const;
    TarvikEvent::Ref event() const { return eventViewController()->event(); }
    bool wantsEventAdded() const { return eventViewController()->wantsEventAdded(); }
};

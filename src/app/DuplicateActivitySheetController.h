#pragma once

#include "src/app/ActivitySheetDelegates.h"
#include "src/windows/base/BaseSheetController.h"

#include "platform/core/Date.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/TextField.h"

#include <QPointer>
#include <memory>

class Activity;

// Asks for the date of a copy of an activity: it starts at the activity's date, or now for an
// activity without one. Duplicate ends with code 1 and the date, Cancel with 0 and none.
class DuplicateActivitySheetController : public BaseSheetController {
    PLATFORM_ACTION_TABLE
public:
    static inline const QString kFormName = QStringLiteral("DuplicateActivitySheet");

    DuplicateActivitySheetController(const std::shared_ptr<Activity>& activity, platform::Document* document);

    const platform::Date& date() const { return m_date; }
    void setDate(platform::Date date);
    platform::DatePicker* datePicker() const { return m_datePicker; }
    platform::Button* duplicateButton() const { return m_duplicateButton; }
    platform::Button* cancelButton() const { return m_cancelButton; }

    void cancel(const platform::ActionArgument& sender = nullptr);
    void duplicate(const platform::ActionArgument& sender = nullptr);
    void didEndSheetWithReturnCode(long returnCode) override;

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    void datePicked(const platform::ActionArgument& sender);
    platform::Date m_date;
    QPointer<platform::TextField> m_messageLabel;
    QPointer<platform::DatePicker> m_datePicker;
    QPointer<platform::Button> m_cancelButton;
    QPointer<platform::Button> m_duplicateButton;
};

#pragma once

#include "platform/ui/WindowController.h"

#include <QPointer>

namespace platform {
class Button;
class TextField;
}

// The notice window: the notice page opens in the web browser; the window names its address,
// opens it again on request and holds the "show on launch" check box, which is checked while
// the notice's skip key is not YES.
class TarvikRemoteNotificationWindowController : public platform::WindowController {
    PLATFORM_ACTION_TABLE
public:
    TarvikRemoteNotificationWindowController(QString URLString, QString startupCheckDefaultName);

    const QString& URLString() const { return m_URLString; }
    // The skip flag behind the check box (the box shows its opposite).
    bool startupCheckBoxValue() const;
    void setStartupCheckBoxValue(bool skip);

    void openPage(const platform::ActionArgument& sender);
    void startupCheckboxClicked(const platform::ActionArgument& sender);

    platform::TextField* addressField() const { return m_addressField; }
    platform::Button* openButton() const { return m_openButton; }
    platform::Button* startupCheckbox() const { return m_startupCheckbox; }

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    QString m_URLString;
    QString m_startupCheckDefaultName;
    QPointer<platform::TextField> m_addressField;
    QPointer<platform::Button> m_openButton;
    QPointer<platform::Button> m_startupCheckbox;
};

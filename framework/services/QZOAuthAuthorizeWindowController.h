#pragma once

#include "platform/ui/LoopbackRedirectListener.h"
#include "platform/ui/WindowController.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

class QZOAuthAuthorizeWindowController;
class QZUIProgressView;

namespace platform {
class Button;
class TextField;
} // namespace platform

// The service controller that logs in through the browser.
class QZOAuthAuthorizeUIControllerDelegate {
public:
    virtual ~QZOAuthAuthorizeUIControllerDelegate() = default;
    // Cancel was pressed; the sheet is already closed.
    virtual void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) = 0;
    // The awaited callback parameter arrived.
    virtual void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                              const QString& name, const QString& value) = 0;
    // All callback parameters (lower-case names); true when the delegate accepts them.
    virtual bool authorizeWindowControllerFoundParametersInCallback(QZOAuthAuthorizeWindowController&,
                                                                    const QMap<QString, QString>&)
    {
        return false;
    }
    // The callback arrived without a usable result; the delegate closes the sheet and reports a
    // cancelled login.
    virtual void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) = 0;
};

// The login sheet: the service's login page opens in the user's browser, the sheet waits with
// a turning progress and Cancel, and the browser's redirect to a loopback listener brings the
// result back (callback detection as a web view would have seen the redirect).
class QZOAuthAuthorizeWindowController : public platform::WindowController {
    PLATFORM_ACTION_TABLE
public:
    // `callbackParameterName` is lower case, or empty when the delegate judges all parameters.
    QZOAuthAuthorizeWindowController(const QString& serviceName, const QString& callbackParameterName);
    ~QZOAuthAuthorizeWindowController() override;

    QZOAuthAuthorizeUIControllerDelegate* authorizationDelegate() const { return m_delegate; }
    void setAuthorizationDelegate(QZOAuthAuthorizeUIControllerDelegate* delegate) { m_delegate = delegate; }

    // Starts the listener (port from the service's setting); answers the callback URL of the
    // login request and the code exchange, empty when no port could be had.
    QString startCallbackListener();
    const QString& callbackURLString() const { return m_callbackURLString; }
    const QString& callbackParameterName() const { return m_callbackParameterName; }
    bool isListening() const { return m_listener.isListening(); }
    // An OAuth 2 login's state: a callback without this exact "state" counts as not found.
    void setExpectedState(const QString& state) { m_expectedState = state; }

    // Opens the login page in the browser and shows the waiting sheet on `window`.
    void displaySheetInWindow(platform::Window* window, const QUrl& request);
    // Stops listening and ends the sheet.
    void dismissSheet();
    void cancelClicked();
    // Callback detection on the address the browser was sent to; true when the delegate took
    // a result.
    bool processCallbackURL(const QString& url);

    void loadWindow() override;

    // The parameters of a callback address in their order (names decoded and lower-cased),
    // no value when `url` is not the callback; `isCallbackWithoutParameters` tells a URL that
    // begins with the callback yet carries no "?" or "#" after it.
    static std::optional<QList<QPair<QString, QString>>> callbackParameters(const QString& url, const QString& callback,
                                                                          bool* isCallbackWithoutParameters);

private:
    bool stateAccepted(const QMap<QString, QString>& parameters) const;

    QString m_serviceName;
    QString m_callbackURLString;
    QString m_callbackParameterName;
    QString m_expectedState;
    QZOAuthAuthorizeUIControllerDelegate* m_delegate = nullptr;
    platform::LoopbackRedirectListener m_listener;
    QZUIProgressView* m_progressView = nullptr;
    platform::Button* m_cancelButton = nullptr;
};

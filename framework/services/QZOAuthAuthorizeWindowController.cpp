/*
 * Runs the browser-based login sheet. startCallbackListener opens a loopback listener on the
 * service's configured port, and displaySheetInWindow shows a waiting sheet and then sends the
 * user's browser to the login page. Every redirect the listener receives goes to
 * processCallbackURL, which splits the address into decoded parameters, checks an OAuth 2 state
 * when one is expected, and hands the result to the delegate through the found, catch-all or
 * not-found hook. Cancel and destruction both end the sheet on its parent window, and dismissSheet
 * also stops the listener.
 */
#include "framework/services/QZOAuthAuthorizeWindowController.h"

#include "framework/common/StringAdditions.h"
#include "framework/controls/QZLinkOpener.h"
#include "framework/controls/QZUIProgressView.h"
#include "framework/services/QZOAuthState.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Selector name shared by the action table and the Cancel button's action, so both must use this
// same constant for the click to reach cancelClicked.
const QString kAuthorizeCancelAction = QStringLiteral("cancelClicked:");
constexpr QSizeF kLoginSheetSize(420, 150);

QByteArray htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Fixed pages: nothing of the request is echoed.
LoopbackRedirectListener::Pages listenerPages()
{
    // Two static pages built only from localized strings, each HTML-escaped. They share one head
    // and differ only in the paragraph, and are listed in the order the listener's Pages type
    // takes them.
    const QByteArray head = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>"
        + htmlEscaped(localized(QStringLiteral("CLOUD:BrowserLogin:Done:Title"))) + "</title></head><body><p>";
    return {head + htmlEscaped(localized(QStringLiteral("CLOUD:BrowserLogin:Done:Message"))) + "</p></body></html>",
            head + htmlEscaped(localized(QStringLiteral("CLOUD:BrowserLogin:Forwarding"))) + "</p></body></html>"};
}

} // namespace

const ActionTable& QZOAuthAuthorizeWindowController::staticActionTable()
{
    // Built once and chained to WindowController's table, so inherited actions still resolve
    // alongside cancelClicked:.
    static const ActionTable table =
        ActionTableBuilder<QZOAuthAuthorizeWindowController>(&WindowController::staticActionTable())
            .action(kAuthorizeCancelAction, &QZOAuthAuthorizeWindowController::cancelClicked)
            .build();
    return table;
}

QZOAuthAuthorizeWindowController::QZOAuthAuthorizeWindowController(const QString& serviceName,
                                                                   const QString& callbackParameterName)
    : m_serviceName(serviceName), m_callbackParameterName(callbackParameterName)
{
}

QZOAuthAuthorizeWindowController::~QZOAuthAuthorizeWindowController()
{
    // Uses windowIfLoaded so destroying a controller whose sheet was never shown creates no
    // window. The sheet is ended only while it still has a parent.
    Window* sheet = windowIfLoaded();
    if (Window* parent = sheet ? sheet->sheetParent() : nullptr)
        parent->endSheet(sheet, 1);
}

QString QZOAuthAuthorizeWindowController::startCallbackListener()
{
    // The stored port is clamped before the narrowing cast, so 70000 becomes 65535 and -5 becomes
    // 0 instead of wrapping. The path is the percent-encoded service name between slashes,
    // followed by /callback.
    const qint64 port = UserDefaults::standard().integerForKey(QZServiceConfiguration::callbackPortKey(m_serviceName));
    const QByteArray path = '/' + URLEncodedString(m_serviceName).toLatin1() + "/callback";
    const bool listening = m_listener.start(quint16(std::clamp<qint64>(port, 0, 65535)), path, listenerPages(),
                                            [this](const QString& url) { processCallbackURL(url); });
    // Cleared when the listener fails, so callbackParameters sees an empty callback and rejects
    // every URL rather than matching a stale address.
    m_callbackURLString = listening ? m_listener.callbackURL() : QString();
    return m_callbackURLString;
}

void QZOAuthAuthorizeWindowController::displaySheetInWindow(Window* window, const QUrl& request)
{
    Window* sheet = this->window();
    if (window && sheet) {
        m_progressView->setIndeterminate(true);
        m_progressView->startAnimation();
        // The completion handler holds only a weak reference, so a sheet that ends after the
        // controller is gone does nothing.
        const WeakPtr<QZOAuthAuthorizeWindowController> self(this);
        window->beginSheet(sheet, [self](long) {
            if (QZOAuthAuthorizeWindowController* controller = self.get())
                if (Window* sheetWindow = controller->windowIfLoaded())
                    sheetWindow->orderOut();
        });
    }
    // After the sheet is up: the browser may come back at once.
    QZLinkOpener::openLink(request.toString(QUrl::FullyEncoded));
}

void QZOAuthAuthorizeWindowController::dismissSheet()
{
    // The listener is stopped first, so no further redirect reaches processCallbackURL while the
    // sheet is going away.
    m_listener.stop();
    if (m_progressView)
        m_progressView->stopAnimation();
    Window* sheet = windowIfLoaded();
    if (Window* parent = sheet ? sheet->sheetParent() : nullptr)
        parent->endSheet(sheet, 1);
}

void QZOAuthAuthorizeWindowController::cancelClicked()
{
    dismissSheet();
    if (m_delegate)
        m_delegate->authorizeWindowControllerDidCancel(*this);
}

bool QZOAuthAuthorizeWindowController::stateAccepted(const QMap<QString, QString>& parameters) const
{
    // With no expected state any callback passes. Otherwise a "state" parameter must be present
    // and must match through QZOAuthState::statesMatch.
    if (m_expectedState.isEmpty())
        return true;
    const auto state = parameters.constFind(QStringLiteral("state"));
    return state != parameters.constEnd() && QZOAuthState::statesMatch(m_expectedState, *state);
}

std::optional<QList<QPair<QString, QString>>> QZOAuthAuthorizeWindowController::callbackParameters(
    const QString& url, const QString& callback, bool* isCallbackWithoutParameters)
{
    *isCallbackWithoutParameters = false;
    if (callback.isEmpty())
        return std::nullopt;
    // The query form is tried first, then the fragment form. Example: callback C and URL
    // C+"?code=x&flag&a=b=c" give [("code","x")]. "flag" and "a=b=c" do not split into exactly two
    // parts and are dropped, and each name is lower-cased after decoding.
    qsizetype match = url.indexOf(callback + QLatin1Char('?'));
    if (match < 0)
        match = url.indexOf(callback + QLatin1Char('#'));
    if (match < 0) {
        *isCallbackWithoutParameters = url.startsWith(callback);
        return std::nullopt;
    }
    // The callback further on (a parameter of a login page) is no callback.
    if (match != 0)
        return std::nullopt;
    QList<QPair<QString, QString>> parameters;
    for (const QString& piece : url.mid(callback.size() + 1).split(QLatin1Char('&'))) {
        const QStringList pair = piece.split(QLatin1Char('='));
        if (pair.size() == 2)
            parameters.append({URLDecodedString(pair[0]).toLower(), URLDecodedString(pair[1])});
    }
    return parameters;
}

bool QZOAuthAuthorizeWindowController::processCallbackURL(const QString& url)
{
    if (!m_delegate)
        return false;
    bool withoutParameters = false;
    const auto found = callbackParameters(url, m_callbackURLString, &withoutParameters);
    if (!found) {
        if (withoutParameters)
            m_delegate->authorizeWindowControllerDidNotFindParameterInCallback(*this);
        return false;
    }
    QMap<QString, QString> parameters;
    // This map feeds the state check and the catch-all hook. When a name repeats, the later value
    // wins in the map.
    for (const auto& [name, value] : *found)
        parameters.insert(name, value);
    if (!stateAccepted(parameters)) {
        m_delegate->authorizeWindowControllerDidNotFindParameterInCallback(*this);
        return false;
    }
    bool awaitedFound = false;
    // Walks the ordered list, so an awaited name that repeats in the callback reaches the delegate
    // once per occurrence. The catch-all hook is asked only when the awaited name never appeared.
    for (const auto& [name, value] : *found)
        if (!m_callbackParameterName.isEmpty() && name == m_callbackParameterName) {
            m_delegate->authorizeWindowControllerFoundParameterNamed(*this, name, value);
            awaitedFound = true;
        }
    if (awaitedFound || m_delegate->authorizeWindowControllerFoundParametersInCallback(*this, parameters))
        return true;
    // Reached when the awaited name is absent and the catch-all hook declines, including when no
    // awaited name was configured.
    m_delegate->authorizeWindowControllerDidNotFindParameterInCallback(*this);
    return false;
}

// A small sheet: the turning progress, the line that the login goes on in the browser, Cancel.
void QZOAuthAuthorizeWindowController::loadWindow()
{
    // Fixed layout in a 420 by 150 window. setWindow takes the window through the unique_ptr, and
    // the content view owns the subviews added to it.
    auto window = std::make_unique<Window>(QRectF(QPointF(200, 200), kLoginSheetSize));
    window->setStyleMask(WindowStyleTitled);
    auto* content = new View(QRectF(QPointF(0, 0), kLoginSheetSize));
    m_progressView = new QZUIProgressView(QRectF(20, 78, 48, 48));
    content->addSubview(m_progressView);
    TextField* message = TextField::labelWithString(localized(QStringLiteral("CLOUD:BrowserLogin:Message")));
    message->setFrame(QRectF(84, 66, 316, 64));
    message->setFont(Font::systemFont(13.0));
    message->setLineBreakMode(LineBreakMode::WordWrap);
    content->addSubview(message);
    m_cancelButton = new Button(Button::Type::Push, QRectF(306, 14, 96, 28));
    m_cancelButton->setTitle(localized(QStringLiteral("UI:Button:Cancel")));
    // Escape triggers Cancel, which runs cancelClicked through the action table.
    m_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    m_cancelButton->setTarget(this);
    m_cancelButton->setAction(kAuthorizeCancelAction);
    content->addSubview(m_cancelButton);
    window->setContentView(content);
    setWindow(std::move(window));
}

#include "platform/ui/Window.h"

#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventMapping.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ReportException.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowController.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace platform {
namespace {

double now()
{
    return Clock::current().now().timeIntervalSinceReferenceDate();
}

QRectF primaryScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->geometry()) : QRectF(0, 0, 1024, 768);
}

// Views of a window in drawing order: each view before its subviews, back to front.
void forEachView(View* view, const std::function<void(View&)>& visit)
{
    if (!view)
        return;
    visit(*view);
    for (View* subview : std::vector<View*>(view->subviews()))
        forEachView(subview, visit);
}

Event retyped(const Event& event, EventType type, const std::shared_ptr<TrackingArea>& area)
{
    Event copy = event;
    copy.setType(type);
    copy.setTrackingArea(area);
    return copy;
}

} // namespace

// The Qt window: hands its events to the platform window.
class Window::WidgetImpl : public QWidget {
public:
    explicit WidgetImpl(Window& window) : m_window(window)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }

protected:
    bool event(QEvent* event) override
    {
        if (m_window.handleQtEvent(this, event))
            return true;
        switch (event->type()) {
        case QEvent::Resize:
            m_window.contentResized();
            break;
        case QEvent::WindowActivate:
            if (m_window.canBecomeKeyWindow())
                Application::shared().setKeyWindow(&m_window);
            break;
        case QEvent::WindowDeactivate:
            if (Application::shared().keyWindow() == &m_window)
                Application::shared().setKeyWindow(nullptr);
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }

private:
    Window& m_window;
};

const ActionTable& Window::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<Window>(&Responder::staticActionTable())
                                         .action(QStringLiteral("insertTab:"), &Window::selectNextKeyView)
                                         .action(QStringLiteral("insertBacktab:"), &Window::selectPreviousKeyView)
                                         .action(QStringLiteral("selectNextKeyView:"), &Window::selectNextKeyView)
                                         .action(QStringLiteral("selectPreviousKeyView:"), &Window::selectPreviousKeyView)
                                         .build();
    return table;
}

Window::Window(const QRectF& contentRect) : m_widget(std::make_unique<WidgetImpl>(*this))
{
    Application::shared().addWindow(this);
    m_widget->setCursor(Cursor::current().qCursor());
    setFrame(contentRect);
    setContentView(new View(QRectF(QPointF(0, 0), contentRect.size())));
}

Window::~Window()
{
    Application::shared().removeWindow(this);
    if (View* content = contentView())
        content->setContentViewWindow(nullptr);
    m_widget.reset();
}

View* Window::contentView() const
{
    return dynamic_cast<View*>(m_contentView.data());
}

void Window::setContentView(View* view)
{
    View* old = contentView();
    if (old == view)
        return;
    if (old) {
        old->setContentViewWindow(nullptr);
        delete old;
    }
    m_contentView = view;
    if (!view)
        return;
    if (view->superview())
        view->removeFromSuperview();
    view->setParent(m_widget.get());
    view->setFrame(QRectF(QPointF(0, 0), QSizeF(m_widget->size())));
    view->setContentViewWindow(this);
    view->QWidget::setVisible(!view->isHidden());
}

QString Window::title() const
{
    return m_widget->windowTitle();
}

void Window::setTitle(const QString& title)
{
    m_widget->setWindowTitle(title);
}

QRectF Window::frame() const
{
    const QRectF qt(m_widget->geometry());
    return QRectF(screenFromQtGlobal(qt.bottomLeft()), qt.size());
}

void Window::setFrame(const QRectF& frame)
{
    const QPointF topLeft = qtGlobalFromScreen(QPointF(frame.x(), frame.y() + frame.height()));
    m_widget->setGeometry(QRectF(topLeft, frame.size()).toRect());
    contentResized();
}

void Window::setContentSize(QSizeF size)
{
    const QRectF current = frame();
    setFrame(QRectF(current.x(), current.y() + current.height() - size.height(), size.width(), size.height()));
}

void Window::contentResized()
{
    if (View* content = contentView())
        content->setFrame(QRectF(QPointF(0, 0), QSizeF(m_widget->size())));
}

// Showing and the keyboard ----------------------------------------------------------------

void Window::orderFront()
{
    if (m_widget->isVisible())
        m_widget->raise();
    else
        m_widget->show(); // a window shown anew comes up in front
}

void Window::orderOut()
{
    m_widget->hide();
    if (isKeyWindow())
        Application::shared().setKeyWindow(nullptr);
}

void Window::makeKeyAndOrderFront()
{
    orderFront();
    makeKeyWindow();
}

bool Window::isVisible() const
{
    return m_widget->isVisible();
}

void Window::makeKeyWindow()
{
    if (canBecomeKeyWindow())
        Application::shared().setKeyWindow(this);
}

void Window::makeMainWindow()
{
    if (canBecomeMainWindow())
        Application::shared().setMainWindow(this);
}

bool Window::isKeyWindow() const
{
    return Application::shared().keyWindow() == this;
}

bool Window::isMainWindow() const
{
    return Application::shared().mainWindow() == this;
}

void Window::becomeKeyWindow()
{
    if (m_widget->isVisible())
        m_widget->activateWindow();
    forEachView(contentView(), [](View& view) { view.setTrackingAreasNeedUpdate(); });
}

void Window::resignKeyWindow() {}
void Window::becomeMainWindow() {}
void Window::resignMainWindow() {}

// First responder ------------------------------------------------------------------------

Responder* Window::firstResponder() const
{
    Responder* responder = m_firstResponder.get();
    if (auto* view = dynamic_cast<View*>(responder); view && view->window() != this)
        responder = nullptr; // the view left the window
    return responder ? responder : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder)
{
    Responder* current = firstResponder();
    if (responder == current || (!responder && current == this))
        return true;
    if (current != this && !current->resignFirstResponder())
        return false;
    m_firstResponder = nullptr;
    bool became = true;
    if (responder && responder != this) {
        became = responder->becomeFirstResponder();
        if (became)
            m_firstResponder = responder;
    }
    if (auto* view = dynamic_cast<View*>(m_firstResponder.get()); view && view->window() == this)
        view->setFocus(Qt::OtherFocusReason);
    else
        m_widget->setFocus(Qt::OtherFocusReason);
    return became;
}

View* Window::initialFirstResponder() const
{
    return dynamic_cast<View*>(m_initialFirstResponder.get());
}

void Window::setInitialFirstResponder(View* view)
{
    m_initialFirstResponder = view;
}

// Key-view loop -----------------------------------------------------------------------------

namespace {

// Subviews in reading order: top edge first (y up, so the largest), then left edge.
std::vector<View*> readingOrder(View* content)
{
    std::vector<View*> order;
    const std::function<void(View&)> visit = [&](View& view) {
        std::vector<View*> subviews = view.subviews();
        std::stable_sort(subviews.begin(), subviews.end(), [](View* a, View* b) {
            const QRectF ra = a->convertRectToView(a->bounds(), nullptr), rb = b->convertRectToView(b->bounds(), nullptr);
            const double topA = std::round(ra.y() + ra.height()), topB = std::round(rb.y() + rb.height());
            return topA != topB ? topA > topB : ra.x() < rb.x();
        });
        for (View* subview : subviews) {
            order.push_back(subview);
            visit(*subview);
        }
    };
    if (content)
        visit(*content);
    return order;
}

} // namespace

void Window::recalculateKeyViewLoop()
{
    const std::vector<View*> order = readingOrder(contentView());
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->setNextKeyView(order[(i + 1) % order.size()]);
}

void Window::selectKeyViewFollowingView(View* view)
{
    if (View* next = view ? view->nextValidKeyView() : nullptr)
        makeFirstResponder(next);
}

void Window::selectKeyViewPrecedingView(View* view)
{
    if (View* previous = view ? view->previousValidKeyView() : nullptr)
        makeFirstResponder(previous);
}

void Window::selectNextKeyView()
{
    selectKeyView(true);
}

void Window::selectPreviousKeyView()
{
    selectKeyView(false);
}

void Window::selectKeyView(bool forward)
{
    if (m_autorecalculatesKeyViewLoop)
        recalculateKeyViewLoop();
    if (auto* current = dynamic_cast<View*>(firstResponder())) {
        forward ? selectKeyViewFollowingView(current) : selectKeyViewPrecedingView(current);
        return;
    }
    // The window holds the focus: start at the initial first responder, or the first (last)
    // view that takes the focus.
    View* start = initialFirstResponder();
    if (start && start->canBecomeKeyView()) {
        makeFirstResponder(start);
        return;
    }
    std::vector<View*> order = readingOrder(contentView());
    if (!forward)
        std::reverse(order.begin(), order.end());
    for (View* view : order)
        if (view->canBecomeKeyView()) {
            makeFirstResponder(view);
            return;
        }
}

// Dispatch -------------------------------------------------------------------------------

QPointF Window::windowPoint(QWidget* receiver, QPointF local) const
{
    const QPointF inWidget = receiver == m_widget.get() ? local : receiver->mapTo(m_widget.get(), local);
    return QPointF(inWidget.x(), m_widget->height() - inWidget.y());
}

int Window::clickCountFor(const Event& event)
{
    const double time = event.timestamp();
    const double distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const QPointF moved = event.locationInWindow() - m_lastPress.location;
    const bool again = event.buttonNumber() == m_lastPress.button && time - m_lastPress.time <= Event::doubleClickInterval()
                       && std::abs(moved.x()) <= distance && std::abs(moved.y()) <= distance;
    m_lastPress = {event.buttonNumber(), time, event.locationInWindow(), again ? m_lastPress.count + 1 : 1};
    return m_lastPress.count;
}

bool Window::handleQtEvent(QWidget* receiver, QEvent* qtEvent)
{
    Event event;
    switch (qtEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(*qtEvent);
        event = EventMapping::mouseEvent(mouse);
        event.setLocationInWindow(windowPoint(receiver, mouse.position()));
        event.setTimestamp(now());
        event.setClickCount(event.isMouseDown() ? clickCountFor(event)
                                                : event.type() == EventType::MouseMoved ? 0 : m_lastPress.count);
        m_mouseInside = true;
        break;
    }
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(*qtEvent);
        event = EventMapping::wheelEvent(wheel);
        event.setLocationInWindow(windowPoint(receiver, wheel.position()));
        event.setTimestamp(now());
        break;
    }
    case QEvent::NativeGesture: {
        const auto& gesture = static_cast<const QNativeGestureEvent&>(*qtEvent);
        event = EventMapping::gestureEvent(gesture);
        if (event.type() == EventType::None)
            return false;
        event.setLocationInWindow(windowPoint(receiver, gesture.position()));
        event.setTimestamp(now());
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        event = EventMapping::keyEvent(static_cast<const QKeyEvent&>(*qtEvent));
        event.setLocationInWindow(m_mouseLocation);
        event.setTimestamp(now());
        break;
    case QEvent::Leave:
        if (receiver == m_widget.get()) {
            // The pointer left the window: every area it was in reports an exit.
            m_mouseInside = false;
            Event left(EventType::MouseMoved);
            left.setLocationInWindow(m_mouseLocation);
            left.setTimestamp(now());
            left.setModifierFlags(Event::currentModifierFlags());
            runReportingException("handling an event", [&] { sendEvent(left); });
        }
        return false;
    default:
        return false;
    }
    qtEvent->accept();
    runReportingException("handling an event", [&] { sendEvent(event); });
    return true;
}

void Window::sendEvent(const Event& incoming)
{
    Event event = incoming;
    if (!event.window())
        event.setWindow(this);
    const WeakPtr<Responder> alive(this); // a handler may close the window
    Application::CurrentEvent current(event);
    switch (event.type()) {
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown:
        m_mouseLocation = event.locationInWindow();
        updateTrackingAreasIfNeeded();
        dispatchMouseDown(event);
        break;
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
        m_mouseLocation = event.locationInWindow();
        dispatchToMouseDownView(event);
        if (alive)
            trackMouse(event);
        break;
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp:
        m_mouseLocation = event.locationInWindow();
        dispatchToMouseDownView(event);
        if (alive) {
            m_mouseDownView = nullptr;
            trackMouse(event);
        }
        break;
    case EventType::MouseMoved:
        m_mouseLocation = event.locationInWindow();
        trackMouse(event);
        if (alive && m_acceptsMouseMovedEvents && m_mouseInside)
            firstResponder()->mouseMoved(event);
        break;
    case EventType::ScrollWheel:
        if (View* view = viewAt(event.locationInWindow()))
            view->scrollWheel(event);
        break;
    case EventType::Magnify:
        if (View* view = viewAt(event.locationInWindow()))
            view->magnify(event);
        break;
    case EventType::KeyDown:
        if (!performKeyEquivalent(event) && alive)
            firstResponder()->keyDown(event);
        break;
    case EventType::KeyUp:
        firstResponder()->keyUp(event);
        break;
    case EventType::FlagsChanged:
        firstResponder()->flagsChanged(event);
        break;
    case EventType::MouseEntered:
    case EventType::MouseExited:
    case EventType::CursorUpdate:
        if (TrackingArea* area = event.trackingArea(); area && area->owner()) {
            Responder* owner = area->owner();
            if (event.type() == EventType::MouseEntered)
                owner->mouseEntered(event);
            else if (event.type() == EventType::MouseExited)
                owner->mouseExited(event);
            else
                owner->cursorUpdate(event);
        }
        break;
    default:
        break;
    }
}

View* Window::viewAt(QPointF location) const
{
    View* content = contentView();
    return content ? content->hitTest(location) : nullptr;
}

void Window::dispatchMouseDown(const Event& event)
{
    View* hit = viewAt(event.locationInWindow());
    const bool contextual = event.type() == EventType::RightMouseDown
                            || (event.type() == EventType::LeftMouseDown && (event.modifierFlags() & ControlKeyMask));
    if (contextual) {
        for (View* view = hit; view; view = view->superview()) {
            if (Menu* menu = view->menuForEvent(event)) {
                m_mouseDownView = nullptr;
                Menu::popUpContextMenu(*menu, event, view);
                return;
            }
        }
    }
    if (event.type() == EventType::LeftMouseDown && hit && hit != firstResponder() && hit->acceptsFirstResponder())
        makeFirstResponder(hit);
    m_mouseDownView = hit;
    if (!hit)
        return;
    switch (event.type()) {
    case EventType::LeftMouseDown: hit->mouseDown(event); break;
    case EventType::RightMouseDown: hit->rightMouseDown(event); break;
    default: hit->otherMouseDown(event); break;
    }
}

void Window::dispatchToMouseDownView(const Event& event)
{
    auto* view = dynamic_cast<View*>(m_mouseDownView.get());
    if (!view || view->window() != this)
        return; // the view that took the press went away: its drags and release are dropped
    switch (event.type()) {
    case EventType::LeftMouseDragged: view->mouseDragged(event); break;
    case EventType::RightMouseDragged: view->rightMouseDragged(event); break;
    case EventType::OtherMouseDragged: view->otherMouseDragged(event); break;
    case EventType::LeftMouseUp: view->mouseUp(event); break;
    case EventType::RightMouseUp: view->rightMouseUp(event); break;
    case EventType::OtherMouseUp: view->otherMouseUp(event); break;
    default: break;
    }
}

bool Window::performKeyEquivalent(const Event& event)
{
    const WeakPtr<Responder> alive(this);
    if (View* content = contentView(); content && content->performKeyEquivalent(event))
        return true;
    if (!alive)
        return true;
    const std::shared_ptr<Menu> menu = Application::shared().mainMenu();
    return menu && menu->performKeyEquivalent(event);
}

void Window::keyDown(const Event& event)
{
    const bool plain = !(event.modifierFlags() & (CommandKeyMask | ControlKeyMask | OptionKeyMask));
    if (plain && event.character() == KeyCharacter::Tab) {
        selectNextKeyView();
        return;
    }
    if (plain && event.character() == KeyCharacter::BackTab) {
        selectPreviousKeyView();
        return;
    }
    Responder::keyDown(event);
}

// Tracking areas and cursor rectangles ---------------------------------------------------------

void Window::updateTrackingAreasIfNeeded()
{
    forEachView(contentView(), [](View& view) { view.updateTrackingAreasIfNeeded(); });
}

bool Window::trackingAreaIsActive(const View& view, unsigned options) const
{
    if (options & TrackingActiveAlways)
        return true;
    const Window* key = Application::shared().keyWindow();
    if (options & TrackingActiveInActiveApp)
        return key != nullptr; // the application is active while one of its windows is key
    if (options & TrackingActiveInKeyWindow)
        return key == this;
    if (options & TrackingActiveWhenFirstResponder)
        return key == this && firstResponder() == &view;
    return false;
}

void Window::trackMouse(const Event& event)
{
    updateTrackingAreasIfNeeded();
    const QPointF location = event.locationInWindow();
    const bool inWindow = m_mouseInside && QRectF(QPointF(0, 0), QSizeF(m_widget->size())).contains(location);
    const bool dragging = event.isMouseDragged();
    const bool moving = event.type() == EventType::MouseMoved;
    struct Report {
        std::shared_ptr<TrackingArea> area;
        EventType type;
    };
    std::vector<Report> exits, entries, updates, moves;
    forEachView(contentView(), [&](View& view) {
        for (const std::shared_ptr<TrackingArea>& area : std::vector<std::shared_ptr<TrackingArea>>(view.trackingAreas())) {
            const unsigned options = area->options();
            if (!trackingAreaIsActive(view, options) || (dragging && !(options & TrackingEnabledDuringMouseDrag)))
                continue;
            const QRectF rect = options & TrackingInVisibleRect ? view.visibleRect() : area->rect();
            const bool inside = inWindow && !view.isHiddenOrHasHiddenAncestor()
                                && view.convertRectToView(rect, nullptr).contains(location);
            if (inside != area->isMouseInside()) {
                area->setMouseInside(inside);
                if (options & TrackingMouseEnteredAndExited)
                    (inside ? entries : exits).push_back({area, inside ? EventType::MouseEntered : EventType::MouseExited});
                if (inside && (options & TrackingCursorUpdate))
                    updates.push_back({area, EventType::CursorUpdate});
            } else if (inside && (options & TrackingMouseMoved) && (moving || dragging)) {
                moves.push_back({area, EventType::MouseMoved});
            }
        }
    });
    const WeakPtr<Responder> alive(this);
    for (const auto* reports : {&exits, &entries, &updates, &moves}) {
        for (const Report& report : *reports) {
            if (!alive)
                return;
            Responder* owner = report.area->owner();
            if (!owner)
                continue; // an owner that went away hears nothing
            const Event reported = retyped(event, report.type, report.area);
            Application::CurrentEvent current(reported);
            switch (report.type) {
            case EventType::MouseEntered: owner->mouseEntered(reported); break;
            case EventType::MouseExited: owner->mouseExited(reported); break;
            case EventType::CursorUpdate: owner->cursorUpdate(reported); break;
            default: owner->mouseMoved(reported); break;
            }
        }
    }
    if (alive)
        updateCursor(inWindow ? location : QPointF(-1, -1));
}

void Window::invalidateCursorRectsForView(View* view)
{
    forEachView(view, [](View& v) { v.discardCursorRects(); });
    if (view)
        view->setTrackingAreasNeedUpdate(); // geometry-like change: both are rebuilt
    forEachView(view, [](View& v) { v.resetCursorRects(); v.cursorRectsWereReset(); });
}

void Window::resetCursorRectsIfNeeded()
{
    forEachView(contentView(), [](View& view) {
        if (!view.needsCursorRectsReset())
            return;
        view.discardCursorRects();
        view.resetCursorRects();
        view.cursorRectsWereReset();
    });
}

void Window::updateCursor(QPointF location)
{
    resetCursorRectsIfNeeded();
    std::optional<Cursor> over;
    forEachView(contentView(), [&](View& view) {
        if (view.isHiddenOrHasHiddenAncestor() || view.cursorRects().empty())
            return;
        const QRectF visible = view.convertRectToView(view.visibleRect(), nullptr);
        for (const View::CursorRect& rect : view.cursorRects())
            if (view.convertRectToView(rect.rect, nullptr).intersected(visible).contains(location))
                over = rect.cursor; // later views lie on top
    });
    if (over) {
        if (!(Cursor::current() == *over))
            over->set();
        m_cursorFromRect = true;
    } else if (m_cursorFromRect) {
        Cursor::arrow().set();
        m_cursorFromRect = false;
    }
}

// Conversions -------------------------------------------------------------------------------

QPointF Window::convertPointToScreen(QPointF point) const
{
    return point + frame().topLeft();
}

QPointF Window::convertPointFromScreen(QPointF point) const
{
    return point - frame().topLeft();
}

QRectF Window::convertRectToScreen(const QRectF& rect) const
{
    return rect.translated(frame().topLeft());
}

QRectF Window::convertRectFromScreen(const QRectF& rect) const
{
    return rect.translated(-frame().topLeft());
}

QPointF Window::qtGlobalFromScreen(QPointF point)
{
    const QRectF screen = primaryScreenGeometry();
    return QPointF(point.x(), screen.y() + screen.height() - point.y());
}

QPointF Window::screenFromQtGlobal(QPointF point)
{
    const QRectF screen = primaryScreenGeometry();
    return QPointF(point.x(), screen.y() + screen.height() - point.y());
}

double Window::backingScaleFactor() const
{
    return m_widget->devicePixelRatioF();
}

// Controller -----------------------------------------------------------------------------

WindowController* Window::windowController() const
{
    return dynamic_cast<WindowController*>(m_windowController.get());
}

void Window::setWindowController(WindowController* controller)
{
    m_windowController = controller;
}

Responder* Window::nextResponder() const
{
    if (WindowController* controller = windowController())
        return controller;
    return Responder::nextResponder();
}

} // namespace platform

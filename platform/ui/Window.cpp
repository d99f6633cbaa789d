/*
 * Wraps a Qt top-level widget and translates between the platform's y-up screen frame and Qt's
 * widget geometry, which also includes any shadow margin. Qt events arrive at WidgetImpl::event.
 * handleQtEvent turns them into Events, and sendEvent and dispatchEvent route them to the view
 * under the pointer, the view that took the press, the first responder, tracking-area owners or
 * key equivalents. Frame changes go through setFrame, then layoutContent, then frameChanged, which
 * posts notifications unless m_applyingFrame is set. Key and main status live in Application, and
 * the window only asks for or reads them. Children, parent, first responder and controller are
 * held as WeakPtrs and read null once destroyed.
 */
#include "platform/ui/Window.h"

#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventMapping.h"
#include "platform/ui/MainMenuBar.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ReportException.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace platform {
namespace {

double now()
{
    // Seconds since the reference date. Events carry this clock so clickCountFor can compare press
    // times against the double-click interval.
    return Clock::current().now().timeIntervalSinceReferenceDate();
}

// Views of a window in drawing order: each view before its subviews, back to front.
void forEachView(View* view, const std::function<void(View&)>& visit)
{
    // A null root visits nothing, so callers may pass contentView() without checking it.
    if (!view)
        return;
    visit(*view);
    // Iterates a copy of the subview list, so a visitor may add or remove subviews without
    // invalidating the loop.
    for (View* subview : std::vector<View*>(view->subviews()))
        forEachView(subview, visit);
}

// Keeps location, timestamp and modifiers of the original event and replaces only its type and
// tracking area, so an owner sees the pointer state that caused the report.
Event retyped(const Event& event, EventType type, const std::shared_ptr<TrackingArea>& area)
{
    Event copy = event;
    copy.setType(type);
    copy.setTrackingArea(area);
    return copy;
}

} // namespace

// The Qt window: hands its events to the platform window, paints its background (and the
// shadow of a borderless translucent window) and reports moves, resizes and closing.
class Window::WidgetImpl : public QWidget {
public:
    // Mouse tracking makes Qt deliver MouseMove without a pressed button, which MouseMoved events
    // and tracking areas need. NoFocus keeps clicks from moving Qt focus to the frame, since
    // makeFirstResponder sets focus explicitly. No auto-fill lets paintEvent leave the shadow
    // margin transparent.
    explicit WidgetImpl(Window& window) : m_window(window)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }

    // Where the window was asked to stand when shown, until the desktop has placed it.
    std::optional<QRectF> placingFrame;
    // Armed for 1000 ms by orderWindow. After it expires, frameChanged stops correcting
    // placements.
    QDeadlineTimer placingDeadline;

protected:
    bool event(QEvent* event) override
    {
        // Mouse, wheel, gesture and key events are consumed here first. Leave and everything else
        // still reach the cases below and QWidget.
        if (m_window.handleQtEvent(this, event))
            return true;
        switch (event->type()) {
        // Lays out before notifying, so observers of the resize already see the menu bar, toolbar
        // and content view at their new sizes.
        case QEvent::Resize:
            m_window.layoutContent();
            m_window.frameChanged();
            break;
        case QEvent::Move:
            m_window.frameChanged();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return m_window.handleQtDrag(event);
        case QEvent::WindowActivate:
            // A sheet takes precedence. A window that refuses key status hands Qt activation back
            // to the current key window, so desktop activation never changes which window gets the
            // keyboard.
            if (Window* sheet = m_window.attachedSheet(); sheet && sheet->isVisible())
                sheet->makeKeyWindow(); // a window under a sheet hands the keyboard to it
            else if (m_window.canBecomeKeyWindow())
                Application::shared().setKeyWindow(&m_window);
            else if (Window* key = Application::shared().keyWindow())
                key->widget()->activateWindow(); // the desktop activated it anyway: the keyboard goes back
            break;
        case QEvent::WindowDeactivate:
            // Key status is dropped only when activation went somewhere other than one of our
            // non-key windows. For example, clicking a panel that cannot become key leaves the
            // previous key window key.
            if (Application::shared().keyWindow() == &m_window && !activatedWindowRefusesKey())
                Application::shared().setKeyWindow(nullptr);
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The desktop's close button: asks like the window's own close button.
        event->ignore();
        // The event is ignored so Qt does not hide the window itself. performClose may be vetoed,
        // and hiding happens through close and orderOut.
        if (!m_window.m_closing)
            m_window.performClose();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const double margin = m_window.shadowMargin();
        // The body is the frame's area inside the widget. With margin 12 on a 424×324 widget it is
        // 400×300 at (12,12).
        const QRectF body = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
        // The shadow path is in y-up window coordinates, so the transform flips it into widget
        // space, (x,y) to (x+margin, margin+height−y). With margin 12 and height 300, y=0 maps to
        // 312 and y=300 maps to 12.
        if (margin > 0 && !m_window.m_shadowPath.isEmpty())
            paintShadow(painter, QTransform(1, 0, 0, -1, margin, margin + body.height()).map(m_window.m_shadowPath), margin);
        else if (margin > 0)
            paintShadow(painter, body, margin);
        const Color background = m_window.backgroundColor();
        // A transparent background on a translucent window is not filled, leaving those pixels
        // clear for the desktop to show through.
        if (m_window.isOpaque() || background.alphaComponent() > 0.0)
            painter.fillRect(body, background.toQColor());
    }

private:
    // A window of ours that cannot become key took the desktop's activation: the key window stays.
    static bool activatedWindowRefusesKey()
    {
        // Returns false when the active widget is not one of this application's windows, or when
        // there is none.
        const QWidget* active = QApplication::activeWindow();
        for (Window* window : Application::shared().windows())
            if (window->widget() == active)
                return !window->canBecomeKeyWindow();
        return false;
    }

    // A soft shadow below the frame, darker towards it, offset downwards like the desktop's.
    static void paintShadow(QPainter& painter, const QRectF& body, double margin)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // One layer per whole pixel of margin, widest first. With margin 12 and steps 12, fade
        // runs from 1−12/13 to 1−1/13, giving alpha 1 at the outer edge and 12 next to the body.
        // The overlapping layers add up to a darker band near the frame.
        const int steps = static_cast<int>(margin);
        for (int step = steps; step > 0; --step) {
            const double fade = 1.0 - static_cast<double>(step) / (steps + 1);
            painter.setBrush(QColor(0, 0, 0, static_cast<int>(14 * fade)));
            // The +2 on both vertical edges moves the shadow two pixels down in Qt's y-down space.
            painter.drawRoundedRect(body.adjusted(-step, -step + 2, step, step + 2), step, step);
        }
    }

    // The same shadow around an outline: strokes widening outwards.
    static void paintShadow(QPainter& painter, const QPainterPath& outline, double margin)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shifted = outline.translated(0, 2);
        const int steps = static_cast<int>(margin);
        for (int step = steps; step > 0; --step) {
            const double fade = 1.0 - static_cast<double>(step) / (steps + 1);
            // A stroke of width 2·step reaches step pixels beyond the outline. Like the rect
            // version, narrower and darker strokes are drawn last, on top.
            painter.strokePath(shifted, QPen(QColor(0, 0, 0, static_cast<int>(14 * fade)), 2.0 * step, Qt::SolidLine,
                                             Qt::RoundCap, Qt::RoundJoin));
        }
    }

    Window& m_window;
};

const ActionTable& Window::staticActionTable()
{
    // Built once on first use, with Responder's table as the base it extends. Tab and backtab map
    // to the same key-view methods as their explicit actions.
    static const ActionTable table = ActionTableBuilder<Window>(&Responder::staticActionTable())
                                         .action(QStringLiteral("insertTab:"), &Window::selectNextKeyView)
                                         .action(QStringLiteral("insertBacktab:"), &Window::selectPreviousKeyView)
                                         .action(QStringLiteral("selectNextKeyView:"), &Window::selectNextKeyView)
                                         .action(QStringLiteral("selectPreviousKeyView:"), &Window::selectPreviousKeyView)
                                         .action(QStringLiteral("performClose:"), &Window::performClose)
                                         .action(QStringLiteral("toggleFullScreen:"), &Window::toggleFullScreen)
                                         .action(QStringLiteral("toggleToolbarShown:"), &Window::toggleToolbarShown)
                                         .action(QStringLiteral("undo:"), &Window::undo)
                                         .action(QStringLiteral("redo:"), &Window::redo)
                                         .build();
    return table;
}

Window::Window(const QRectF& contentRect)
    : m_widget(std::make_unique<WidgetImpl>(*this)), m_backgroundColor(SystemColors::windowBackground())
{
    // Registered before anything else, so the window appears in Application's list during the rest
    // of construction.
    Application::shared().addWindow(this);
    m_widget->setCursor(Cursor::current().qCursor());
    // frameChanged skips notifications and autosave while this flag is set. m_frame is still
    // recorded, so the first later move compares against this frame.
    m_applyingFrame = true; // no notifications or autosave while the window is made
    setFrame(contentRect);
    m_applyingFrame = false;
    // The initial content view fills the content size at origin (0,0). setContentView reparents it
    // into the widget and lays it out.
    setContentView(new View(QRectF(QPointF(0, 0), contentRect.size())));
}

Window::~Window()
{
    // Children are detached, not closed or destroyed, and they outlive this window.
    for (Window* child : childWindows())
        child->m_parentWindow = nullptr;
    if (Window* parent = parentWindow())
        parent->removeChildWindow(this);
    if (Window* parent = sheetParent())
        std::erase_if(parent->m_sheets, [this](const PendingSheet& pending) { return pending.sheet.get() == this; });
    if (m_toolbar)
        m_toolbar->setWindow(nullptr);
    Application::shared().removeWindow(this);
    if (View* content = contentView())
        content->setContentViewWindow(nullptr);
    // The widget goes last. The content view and the menu bar were given it as Qt parent, so they
    // are destroyed with it.
    m_widget.reset();
}

View* Window::contentView() const
{
    return dynamic_cast<View*>(m_contentView.data());
}

void Window::setContentView(View* view)
{
    // Setting the current view again does nothing. Setting another view deletes the old one,
    // because the window owns its content view, and nullptr leaves no content view.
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
    // A view taken from another hierarchy is removed first, so it has a single owner.
    if (view->superview())
        view->removeFromSuperview();
    view->setParent(m_widget.get());
    view->setContentViewWindow(this);
    layoutContent();
    // Visibility follows the view's own hidden state, because a view newly reparented under a
    // shown widget would otherwise stay unshown.
    view->QWidget::setVisible(!view->isHidden());
}

QString Window::title() const
{
    return m_title;
}

void Window::setTitle(const QString& title)
{
    m_title = title;
    // The title is kept here as well, and title() reads this copy rather than the widget's.
    m_widget->setWindowTitle(title);
}

QPointF Window::contentViewOrigin() const
{
    const double margin = shadowMargin();
    // Qt widget coordinates (y down) of the content's top-left: below the shadow margin, the menu
    // bar and a shown toolbar. With margin 0, menu 24 and toolbar 38 it is (0,62).
    return QPointF(margin, margin + menuBarHeight() + toolbarHeight());
}

double Window::toolbarHeight() const
{
    // A hidden toolbar takes no height, so contentRect and layout give its space to the content.
    return m_toolbar && m_toolbar->isVisible() ? m_toolbar->height() : 0.0;
}

double Window::menuBarHeight() const
{
    return m_menuBar ? m_menuBar->sizeHint().height() : 0.0;
}

QMenuBar* Window::menuBar() const
{
    return m_menuBar;
}

bool Window::showsMainMenu() const
{
    // An in-window menu bar appears only for titled windows that may become main, are not sheets,
    // and only while the application has a main menu.
    return (m_styleMask & WindowStyleTitled) && canBecomeMainWindow() && !isSheet()
           && Application::shared().mainMenu();
}

void Window::updateMenuBar()
{
    if (!showsMainMenu()) {
        if (!m_menuBar)
            return;
        // After the bar goes, layout runs again so the content takes back its height.
        delete m_menuBar;
        layoutContent();
        return;
    }
    if (!m_menuBar)
        m_menuBar = new MainMenuBar(m_widget.get());
    // Created once, parented to the widget so it is placed within the frame, then refilled from
    // the current main menu on each call.
    m_menuBar->showMenu(Application::shared().mainMenu());
    layoutContent();
}

QRectF Window::widgetRectForFrame(const QRectF& frame) const
{
    const double margin = shadowMargin();
    // The widget extends margin pixels past the frame on every side. A 400×300 frame with margin
    // 12 becomes a 424×324 widget.
    return Screen::qtGlobalFromScreen(frame).adjusted(-margin, -margin, margin, margin);
}

QRectF Window::frame() const
{
    const double margin = shadowMargin();
    // The inverse of widgetRectForFrame: strips the shadow margin, then converts Qt global
    // coordinates to screen coordinates.
    const QRectF qt = QRectF(m_widget->geometry()).adjusted(margin, margin, -margin, -margin);
    return Screen::screenFromQtGlobal(qt);
}

void Window::setFrame(const QRectF& frame, bool display)
{
    // An explicit request cancels the placement watch, so frameChanged does not shift a frame the
    // caller chose.
    static_cast<WidgetImpl&>(*m_widget).placingFrame.reset(); // a place asked for now is no desktop's placement
    const QRect target = widgetRectForFrame(frame).toRect();
    // Geometry is rounded to whole pixels, so a request that rounds to the current geometry does
    // nothing and posts nothing.
    if (target == m_widget->geometry())
        return;
    const bool moved = target.topLeft() != m_widget->geometry().topLeft();
    // The delta is taken before the widget moves. A move from (100,100) to (150,80) gives
    // (50,−20), and a child at (300,200) follows to (350,180).
    const QPointF delta = frame.topLeft() - this->frame().topLeft();
    m_widget->setGeometry(target);
    layoutContent();
    // Called directly because a hidden widget gets no Move or Resize events, and observers and
    // autosave must still hear of the change.
    frameChanged(); // a hidden widget hears of its geometry only when shown
    if (display && m_widget->isVisible())
        m_widget->update();
    if (moved)
        for (Window* child : childWindows())
            child->setFrameOrigin(child->frame().topLeft() + delta);
}

void Window::setFrameOrigin(QPointF origin)
{
    setFrame(QRectF(origin, frame().size()));
}

void Window::setContentSize(QSizeF size)
{
    const QRectF current = frame();
    const double height = size.height() + menuBarHeight() + toolbarHeight();
    // Keeps y + height fixed, the top edge in these y-up coordinates. With frame y 100 and height
    // 300, content 200 plus menu 24 gives height 224 at y 176, and the top stays at 400.
    setFrame(QRectF(current.x(), current.y() + current.height() - height, size.width(), height));
}

QRectF Window::contentRect() const
{
    const QRectF f = frame();
    // Shares the frame's origin. The menu bar and toolbar come off the top, and the height is
    // clamped at 0 when the bars are taller than the frame.
    return QRectF(f.x(), f.y(), f.width(), std::max(0.0, f.height() - menuBarHeight() - toolbarHeight()));
}

QRectF Window::contentLayoutRect() const
{
    const QRectF content(QPointF(0, 0), contentRect().size());
    // In content-view coordinates with origin (0,0) at the bottom, so the titlebar overlap is cut
    // from the top of the height, never below 0.
    return QRectF(0, 0, content.width(), std::max(0.0, content.height() - m_titlebarOverlap));
}

void Window::setTitlebarOverlap(double height)
{
    if (height == m_titlebarOverlap)
        return;
    m_titlebarOverlap = height;
    // Posted only on an actual change, so observers that relayout in response do not loop.
    postNotification(WindowContentLayoutRectDidChangeNotification);
}

void Window::layoutContent()
{
    const double margin = shadowMargin();
    const double menu = menuBarHeight();
    const double toolbar = toolbarHeight();
    // Widget size minus the shadow margin on both sides, clamped at 0 so a tiny widget does not
    // yield negative sizes.
    const QSizeF inside(std::max(0.0, m_widget->width() - 2 * margin), std::max(0.0, m_widget->height() - 2 * margin));
    if (m_menuBar) {
        m_menuBar->setGeometry(QRectF(margin, margin, inside.width(), menu).toRect());
        m_menuBar->show();
    }
    if (m_toolbar) {
        QWidget* bar = m_toolbar->widget();
        // The toolbar's widget is reparented lazily here, so a toolbar set before layout still
        // ends up inside this window.
        if (bar->parentWidget() != m_widget.get())
            bar->setParent(m_widget.get());
        bar->setGeometry(QRectF(margin, margin + menu, inside.width(), toolbar).toRect());
        bar->setVisible(m_toolbar->isVisible());
    }
    if (View* content = contentView()) {
        const QSizeF size(inside.width(), std::max(0.0, inside.height() - menu - toolbar));
        // When only the bars changed height, the content view keeps its frame, and
        // setContentViewWindow is re-applied to reposition it.
        if (content->frame().size() == size)
            content->setContentViewWindow(this); // only the origin may have changed
        else
            content->setFrame(QRectF(QPointF(0, 0), size));
    }
}

void Window::contentResized()
{
    layoutContent();
}

void Window::frameChanged()
{
    // Some desktops put a new window's decorations, not the window, at the asked place, which
    // moved it down by its title bar at every start: the first placement that lands elsewhere
    // is answered with the place shifted back by the difference.
    auto& widget = static_cast<WidgetImpl&>(*m_widget);
    // Some desktops place a window's decoration at the requested point. If the request was
    // (100,500) and the window lands at (100,470), the offset is (0,−30), so (100,530) is
    // requested and the same desktop shift brings it to (100,500).
    if (std::optional<QRectF>& placing = widget.placingFrame) {
        const QPointF offset = frame().topLeft() - placing->topLeft();
        // After the deadline the watch ends and later moves count as ordinary moves. A placement
        // that lands exactly keeps the watch until then.
        if (widget.placingDeadline.hasExpired()) {
            placing.reset();
        } else if (!offset.isNull()) {
            const QRectF wanted(placing->topLeft() - offset, frame().size());
            placing.reset();
            const bool applying = m_applyingFrame;
            // The corrective setFrame runs with notifications suppressed, and this call returns
            // without touching m_frame. The nested frameChanged records the corrected frame
            // instead.
            m_applyingFrame = true;
            setFrame(wanted);
            m_applyingFrame = applying;
            return;
        }
    }
    const QRectF now = frame();
    const bool moved = now.topLeft() != m_frame.topLeft();
    const bool resized = now.size() != m_frame.size();
    // m_frame is updated even while applying a frame, so a later change is measured from the
    // applied frame.
    m_frame = now;
    if (m_applyingFrame || !(moved || resized))
        return;
    if (moved)
        postNotification(WindowDidMoveNotification);
    if (resized) {
        postNotification(WindowDidResizeNotification);
        if (m_titlebarOverlap > 0.0)
            postNotification(WindowContentLayoutRectDidChangeNotification);
    }
    // Autosave runs after the notifications, so observers that adjust the frame see it before it
    // is stored.
    if (!m_frameAutosaveName.isEmpty())
        saveFrameUsingName(m_frameAutosaveName);
}

void Window::postNotification(const QString& name)
{
    NotificationCenter::defaultCenter().post(name, this);
}

// Style and appearance -----------------------------------------------------------------------

double Window::shadowMargin() const
{
    constexpr double kShadowMargin = 12.0;
    // Only a window whose style mask equals WindowStyleBorderless, that is not opaque and that has
    // a shadow reserves a margin. Any other combination gives 0, and the widget coincides with the
    // frame.
    return m_styleMask == WindowStyleBorderless && !m_opaque && m_hasShadow ? kShadowMargin : 0.0;
}

void Window::applyWindowFlags(const QRectF& keep)
{
    // Marks the flags as applied, so orderWindow applies them only for the first showing.
    m_flagsApplied = true;
    const bool visible = m_widget->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    if ((m_styleMask & WindowStyleTitled) == 0) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if ((m_styleMask & WindowStyleClosable) && !m_closeButtonHidden)
            flags |= Qt::WindowCloseButtonHint;
        if (m_styleMask & WindowStyleMiniaturizable)
            flags |= Qt::WindowMinimizeButtonHint;
        if (m_styleMask & WindowStyleResizable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (m_level == WindowLevel::Floating)
        flags |= Qt::WindowStaysOnTopHint;
    if (m_ignoresMouseEvents)
        flags |= Qt::WindowTransparentForInput;
    // Qt::WindowDoesNotAcceptFocus and WA_ShowWithoutActivating keep a window that refuses key
    // status from taking activation when shown.
    if (!canBecomeKeyWindow())
        flags |= Qt::WindowDoesNotAcceptFocus;
    // Qt hides a widget whose flags are set while it is shown, which is why visibility is saved
    // above and restored below.
    m_widget->setWindowFlags(flags);
    m_widget->setAttribute(Qt::WA_TranslucentBackground, !m_opaque);
    m_widget->setAttribute(Qt::WA_ShowWithoutActivating, !canBecomeKeyWindow());
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, m_ignoresMouseEvents);
    m_widget->setWindowOpacity(m_alphaValue);
    m_applyingFrame = true;
    // keep is captured by each caller before its state changes, because frame() subtracts the
    // current margin. A 400×300 translucent borderless frame stays 400×300 when setOpaque(true)
    // drops the 12-pixel margin.
    setFrame(keep);
    m_applyingFrame = false;
    if (visible)
        m_widget->show();
}

void Window::setStyleMask(unsigned mask)
{
    if (mask == m_styleMask)
        return;
    const QRectF keep = frame();
    m_styleMask = mask;
    applyWindowFlags(keep);
    // The menu bar depends on the titled style bit, so it is reconsidered after every style
    // change.
    updateMenuBar();
}

void Window::setLevel(WindowLevel level)
{
    if (level == m_level)
        return;
    const QRectF keep = frame();
    m_level = level;
    applyWindowFlags(keep);
}

void Window::setOpaque(bool opaque)
{
    if (opaque == m_opaque)
        return;
    const QRectF keep = frame();
    m_opaque = opaque;
    applyWindowFlags(keep);
}

void Window::setBackgroundColor(const Color& color)
{
    m_backgroundColor = color;
    m_widget->update();
}

void Window::setAlphaValue(double alpha)
{
    m_alphaValue = std::clamp(alpha, 0.0, 1.0);
    m_widget->setWindowOpacity(m_alphaValue);
}

void Window::setShadowPath(const QPainterPath& path)
{
    m_shadowPath = path;
    m_widget->update();
}

void Window::setHasShadow(bool shadow)
{
    if (shadow == m_hasShadow)
        return;
    const QRectF keep = frame();
    m_hasShadow = shadow;
    applyWindowFlags(keep);
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == m_ignoresMouseEvents)
        return;
    const QRectF keep = frame();
    m_ignoresMouseEvents = ignores;
    applyWindowFlags(keep);
}

void Window::setTitleHidden(bool hidden)
{
    // The desktop draws the title bar here, not the window: it keeps the title (else it would
    // show the application's name), which also names the window in the desktop's lists.
    m_titleHidden = hidden;
}

void Window::setCloseButtonHidden(bool hidden)
{
    if (hidden == m_closeButtonHidden)
        return;
    const QRectF keep = frame();
    m_closeButtonHidden = hidden;
    applyWindowFlags(keep);
}

void Window::toggleFullScreen()
{
    // The full-screen bit is set directly, without applyWindowFlags, and the frame is saved so
    // leaving restores it exactly.
    const bool entering = !isFullScreen();
    if (entering) {
        m_frameBeforeFullScreen = frame();
        m_styleMask |= WindowStyleFullScreen;
        // Uses the screen containing the frame, else the main screen. With neither, only the style
        // bit changes, but the enter notification is still posted.
        if (std::optional<Screen> screen = Screen::screenContaining(frame()); screen || Screen::mainScreen())
            setFrame(screen ? screen->frame() : Screen::mainScreen()->frame());
    } else {
        m_styleMask &= ~static_cast<unsigned>(WindowStyleFullScreen);
        setFrame(m_frameBeforeFullScreen);
    }
    postNotification(entering ? WindowDidEnterFullScreenNotification : WindowDidExitFullScreenNotification);
}

// Showing and the keyboard ----------------------------------------------------------------

void Window::orderFront()
{
    orderWindow(WindowOrderingMode::Above);
}

void Window::orderWindow(WindowOrderingMode mode, Window* relativeTo)
{
    if (mode == WindowOrderingMode::Out) {
        orderOut();
        return;
    }
    if (!m_flagsApplied) {
        // Window flags ask virtual methods such as canBecomeKeyWindow, which a constructor could
        // not reach in a subclass. Doing it at first showing makes the subclass's answers count.
        applyWindowFlags(frame()); // the subclass's answers (canBecomeKeyWindow) count from here
        updateMenuBar();
    }
    if (!m_widget->isVisible()) {
        const QRectF keep = frame();
        // The Qt widget is shown here, and Application is told only when the window was hidden
        // before.
        m_widget->show(); // a window shown anew comes up in front
        Application::shared().windowVisibilityChanged(this);
        // The desktop may place a new window by its outer frame: the frame stays as given.
        const bool applying = m_applyingFrame;
        // The frame is set again silently right after showing, because the desktop may have placed
        // the new window by its outer frame.
        m_applyingFrame = true;
        setFrame(keep);
        m_applyingFrame = applying;
        auto& widget = static_cast<WidgetImpl&>(*m_widget);
        // Starts the placement watch that frameChanged uses to undo a desktop offset, on the first
        // placement within a second.
        widget.placingFrame = keep;
        widget.placingDeadline.setRemainingTime(1000);
    }
    // With relativeTo the window is stacked under that window, otherwise it is lowered to the
    // back. addChildWindow uses this with the parent to put a child below it.
    if (mode == WindowOrderingMode::Above)
        m_widget->raise();
    else if (relativeTo)
        m_widget->stackUnder(relativeTo->widget());
    else
        m_widget->lower();
    // Children stay above their parent.
    for (Window* child : childWindows())
        if (child->isVisible() || mode == WindowOrderingMode::Above)
            child->orderWindow(WindowOrderingMode::Above);
}

void Window::orderOut()
{
    // Children are hidden first, so none stays visible above a parent that has gone.
    for (Window* child : childWindows())
        child->orderOut();
    const bool wasVisible = m_widget->isVisible();
    m_widget->hide();
    if (wasVisible)
        Application::shared().windowVisibilityChanged(this);
    // A hidden window keeps neither key nor main status, so Application is left with none rather
    // than a hidden one.
    if (isKeyWindow())
        Application::shared().setKeyWindow(nullptr);
    if (isMainWindow())
        Application::shared().setMainWindow(nullptr);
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
    // Recurses through sheets, so the deepest visible sheet gets the keyboard. A window that
    // refuses key status without a sheet is left as it is.
    if (Window* sheet = attachedSheet(); sheet && sheet->isVisible())
        sheet->makeKeyWindow();
    else if (canBecomeKeyWindow())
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
    // Qt activation follows key status only for a shown window that is not already active, which
    // avoids re-activating the window that triggered this.
    if (m_widget->isVisible() && QApplication::activeWindow() != m_widget.get())
        m_widget->activateWindow();
    // Options such as TrackingActiveInKeyWindow depend on key status, so every view's areas are
    // marked for rebuilding.
    forEachView(contentView(), [](View& view) { view.setTrackingAreasNeedUpdate(); });
    postNotification(WindowDidBecomeKeyNotification);
}

void Window::resignKeyWindow()
{
    postNotification(WindowDidResignKeyNotification);
}

void Window::becomeMainWindow()
{
    postNotification(WindowDidBecomeMainNotification);
}

void Window::resignMainWindow()
{
    postNotification(WindowDidResignMainNotification);
}

// Closing --------------------------------------------------------------------------------------

void Window::performClose()
{
    // A delegate veto beeps and leaves the window open.
    if (m_delegate && !m_delegate->windowShouldClose(*this)) {
        beep();
        return;
    }
    // A document's window asks its document first and closes once it has agreed.
    if (WindowController* controller = windowController(); controller && controller->performCloseOfWindow())
        return;
    close();
}

void Window::close()
{
    // Closing children, notifications and handlers can call close again, and the flag makes those
    // calls return at once.
    if (m_closing)
        return;
    m_closing = true;
    // Any child close, delegate or controller may destroy this window, so alive is checked before
    // touching members again.
    const WeakPtr<Responder> alive(this);
    // childWindows returns a snapshot, so children removing themselves from m_childWindows while
    // closing do not disturb this loop.
    for (Window* child : childWindows())
        child->close();
    if (!alive)
        return;
    postNotification(WindowWillCloseNotification);
    if (m_delegate)
        m_delegate->windowWillClose(*this);
    if (WindowController* controller = windowController())
        controller->windowWillClose();
    if (!alive)
        return;
    if (Window* parent = parentWindow())
        parent->removeChildWindow(this);
    // Detached from its parent and hidden, but not destroyed. The flag is cleared so the window
    // can be shown and closed again.
    orderOut();
    m_closing = false;
}

// Child windows --------------------------------------------------------------------------------

void Window::addChildWindow(Window* child, WindowOrderingMode ordered)
{
    // Null and self are ignored. A child that already has a parent is moved from the old one, so
    // it has one parent at a time.
    if (!child || child == this)
        return;
    if (Window* old = child->parentWindow())
        old->removeChildWindow(child);
    m_childWindows.emplace_back(child);
    child->m_parentWindow = this;
    // A child is shown only while the parent is visible. Ordering Below puts it under the parent,
    // and every other mode puts it above.
    if (isVisible())
        child->orderWindow(ordered == WindowOrderingMode::Below ? WindowOrderingMode::Below : WindowOrderingMode::Above, this);
}

void Window::removeChildWindow(Window* child)
{
    // Also drops expired entries, so the list is purged even when child is null or was never
    // present.
    std::erase_if(m_childWindows, [child](const WeakPtr<Responder>& entry) { return !entry || entry.get() == child; });
    if (child && child->parentWindow() == this)
        child->m_parentWindow = nullptr;
}

std::vector<Window*> Window::childWindows() const
{
    std::vector<Window*> children;
    for (const WeakPtr<Responder>& entry : m_childWindows)
        if (auto* child = dynamic_cast<Window*>(entry.get()))
            children.push_back(child);
    return children;
}

Window* Window::parentWindow() const
{
    return dynamic_cast<Window*>(m_parentWindow.get());
}


// First responder ------------------------------------------------------------------------

Responder* Window::firstResponder() const
{
    Responder* responder = m_firstResponder.get();
    // A remembered view that has moved to another window no longer counts. The window itself
    // answers whenever nothing else does, so the result is never null.
    if (auto* view = dynamic_cast<View*>(responder); view && view->window() != this)
        responder = nullptr; // the view left the window
    return responder ? responder : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder)
{
    Responder* current = firstResponder();
    // Asking for the current responder, or for null while the window already holds the focus,
    // succeeds without calling anyone.
    if (responder == current || (!responder && current == this))
        return true;
    // A current responder that refuses to resign makes the call fail and leaves everything
    // unchanged.
    if (current != this && !current->resignFirstResponder())
        return false;
    // After resigning, the window briefly holds the focus. If the new responder refuses, the
    // window stays first responder and false is returned.
    m_firstResponder = nullptr;
    bool became = true;
    if (responder && responder != this) {
        became = responder->becomeFirstResponder();
        if (became)
            m_firstResponder = responder;
    }
    // Qt focus follows: onto the view when it belongs to this window, otherwise onto the window's
    // widget, so key events keep reaching this window.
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
        // Tops are rounded to whole points, so a top of 120.4 and one of 120 count as the same row
        // and x decides. stable_sort keeps subview order when both tie.
        std::stable_sort(subviews.begin(), subviews.end(), [](View* a, View* b) {
            const QRectF ra = a->convertRectToView(a->bounds(), nullptr), rb = b->convertRectToView(b->bounds(), nullptr);
            const double topA = std::round(ra.y() + ra.height()), topB = std::round(rb.y() + rb.height());
            return topA != topB ? topA > topB : ra.x() < rb.x();
        });
        for (View* subview : subviews) {
            order.push_back(subview);
            // Depth-first: each subview is followed by its own subviews, sorted the same way.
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
    // Links the order into a ring: the last view points to the first, a single view points to
    // itself, and an empty list links nothing. Every view is linked, whether it takes the focus or
    // not.
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->setNextKeyView(order[(i + 1) % order.size()]);
}

void Window::selectKeyViewFollowingView(View* view)
{
    // A null view, or one with no valid next key view, changes nothing.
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
    // When auto-recalculation is on, the loop is rebuilt on every step, so views added or moved
    // since the last step are included.
    if (m_autorecalculatesKeyViewLoop)
        recalculateKeyViewLoop();
    // Moves from the current view in either direction. The branches below run only while the
    // window itself holds the focus.
    if (auto* current = dynamic_cast<View*>(firstResponder())) {
        forward ? selectKeyViewFollowingView(current) : selectKeyViewPrecedingView(current);
        return;
    }
    // The window holds the focus: start at the initial first responder, or the first (last)
    // view that takes the focus.
    View* start = initialFirstResponder();
    // The initial first responder is used in both directions, but only if it can currently become
    // key view.
    if (start && start->canBecomeKeyView()) {
        makeFirstResponder(start);
        return;
    }
    // Otherwise the first view that takes the focus in reading order is chosen, or the last one
    // when moving backward.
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
    // Maps into the top-level widget, subtracts the content origin, then flips y. With content
    // height 300 and origin (0,62), Qt point (10,72) becomes (10,10), then (10,290).
    const QPointF inWidget = (receiver == m_widget.get() ? local : receiver->mapTo(m_widget.get(), local)) - contentViewOrigin();
    return QPointF(inWidget.x(), contentRect().height() - inWidget.y());
}

QPointF Window::qtPointFromWindow(QPointF point) const
{
    // The inverse of windowPoint: (10,290) flips to (10,10), plus the origin (0,62) gives (10,72).
    return QPointF(point.x(), contentRect().height() - point.y()) + contentViewOrigin();
}

int Window::clickCountFor(const Event& event)
{
    const double time = event.timestamp();
    const double distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const QPointF moved = event.locationInWindow() - m_lastPress.location;
    // The press continues the series only with the same button, within the double-click interval,
    // and within the distance on each axis separately, a square rather than a circle.
    const bool again = event.buttonNumber() == m_lastPress.button && time - m_lastPress.time <= Event::doubleClickInterval()
                       && std::abs(moved.x()) <= distance && std::abs(moved.y()) <= distance;
    // Every press is recorded. Presses at 0, 0.2 and 0.4 s with a 0.5 s interval count 1, 2, 3,
    // and a fourth press one second later starts again at 1.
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
        // Returning false lets Qt handle the mouse event instead, with no platform Event built.
        if (m_ignoresMouseEvents)
            return false; // clicks pass through to what lies beneath
        const auto& mouse = static_cast<const QMouseEvent&>(*qtEvent);
        event = EventMapping::mouseEvent(mouse);
        event.setLocationInWindow(windowPoint(receiver, mouse.position()));
        event.setTimestamp(now());
        // Drags and releases carry the count of the last press, so mouseUp sees a double click as
        // 2. Moves carry 0.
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
        // Key events have no position of their own, so they get the last known pointer location in
        // the window.
        event.setLocationInWindow(m_mouseLocation);
        event.setTimestamp(now());
        break;
    case QEvent::Leave:
        // Child widgets also receive Leave when the pointer crosses between them, so only the
        // top-level widget's Leave means the pointer left the window.
        if (receiver == m_widget.get()) {
            // The pointer left the window: every area it was in reports an exit.
            m_mouseInside = false;
            Event left(EventType::MouseMoved);
            left.setLocationInWindow(m_mouseLocation);
            left.setTimestamp(now());
            left.setModifierFlags(Event::currentModifierFlags());
            // The synthetic move has m_mouseInside false, so trackMouse finds no area inside and
            // reports an exit from each area the pointer was in.
            runReportingException("handling an event", [&] { sendEvent(left); });
        }
        // Returns false so Qt processes Leave as well.
        return false;
    default:
        return false;
    }
    qtEvent->accept();
    // The event is accepted before dispatch, and dispatch runs inside runReportingException.
    runReportingException("handling an event", [&] { sendEvent(event); });
    return true;
}

void Window::sendEvent(const Event& incoming)
{
    dispatchEvent(incoming);
    // What the event changed shows in the toolbar's items before the next update.
    if (m_toolbar && incoming.type() != EventType::MouseMoved)
        m_toolbar->validateVisibleItems();
}

void Window::dispatchEvent(const Event& incoming)
{
    Event event = incoming;
    // An event that already names a window keeps it. Events built here get this one.
    if (!event.window())
        event.setWindow(this);
    const WeakPtr<Responder> alive(this); // a handler may close the window
    // The current event is set for the whole dispatch, so handlers asking Application for the
    // current event get this one.
    Application::CurrentEvent current(event);
    switch (event.type()) {
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown:
        m_mouseLocation = event.locationInWindow();
        // Areas are rebuilt before hit testing, so views that changed since the last event react
        // to this press.
        updateTrackingAreasIfNeeded();
        dispatchMouseDown(event);
        break;
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
        m_mouseLocation = event.locationInWindow();
        if (m_windowDrag && event.type() == EventType::LeftMouseDragged) {
            // While a window drag is active, a left drag only moves the window. The frame is the
            // start frame moved by the pointer's screen displacement: started at (100,100) with
            // the pointer at (150,400), a pointer at (170,390) puts the frame at (120,90).
            setFrame(m_windowDrag->startFrame.translated(convertPointToScreen(event.locationInWindow()) - m_windowDrag->startPoint));
            break;
        }
        dispatchToMouseDownView(event);
        if (alive)
            trackMouse(event);
        break;
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp:
        m_mouseLocation = event.locationInWindow();
        // Only the left button ends a window drag, matching the left press that began it.
        if (event.type() == EventType::LeftMouseUp)
            m_windowDrag.reset();
        dispatchToMouseDownView(event);
        if (alive) {
            // The grab ends after the view has seen the release, so the release itself still
            // reaches the view that took the press.
            m_mouseDownView = nullptr;
            trackMouse(event);
        }
        break;
    case EventType::MouseMoved:
        m_mouseLocation = event.locationInWindow();
        trackMouse(event);
        // Moves reach the first responder only when it asked for them and the pointer is inside,
        // so the synthetic move on leaving is never forwarded.
        if (alive && m_acceptsMouseMovedEvents && m_mouseInside)
            firstResponder()->mouseMoved(event);
        break;
    case EventType::ScrollWheel:
        // Scroll and magnify go to the view under the pointer rather than the first responder.
        // With no view there, they are dropped.
        if (View* view = viewAt(event.locationInWindow()))
            view->scrollWheel(event);
        break;
    case EventType::Magnify:
        if (View* view = viewAt(event.locationInWindow()))
            view->magnify(event);
        break;
    case EventType::KeyDown:
        // Key equivalents come first. keyDown runs only when none claimed the key and the window
        // still exists.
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
        // Enter, exit and cursor-update events sent with an area go straight to that area's owner.
        // Without an area or a live owner they are dropped.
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
    // A right click, or a left click with Control held, asks for a context menu.
    const bool contextual = event.type() == EventType::RightMouseDown
                            || (event.type() == EventType::LeftMouseDown && (event.modifierFlags() & ControlKeyMask));
    if (contextual) {
        // Walks from the hit view up through superviews. The first menu found is shown, and the
        // mouse-down view is cleared so the following drags and release go nowhere.
        for (View* view = hit; view; view = view->superview()) {
            if (Menu* menu = view->menuForEvent(event)) {
                m_mouseDownView = nullptr;
                Menu::popUpContextMenu(*menu, event, view);
                return;
            }
        }
    }
    // Only a left click moves the first responder, and only to a view that accepts it.
    if (event.type() == EventType::LeftMouseDown && hit && hit != firstResponder() && hit->acceptsFirstResponder())
        makeFirstResponder(hit);
    // The hit view takes the press even when it did not become first responder, and it receives
    // the drags and release that follow.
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
    // The view's window is checked as well as its existence, so a view moved to another window
    // since the press no longer gets this window's events.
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

void Window::performWindowDragWithEvent(const Event& event)
{
    // Only a left press starts a window drag, because only left drags and a left release drive and
    // end it.
    if (event.type() != EventType::LeftMouseDown)
        return;
    // Wayland clients cannot position their own windows, so the move is handed to the compositor
    // and no window drag is recorded.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (QWindow* handle = m_widget->windowHandle())
            handle->startSystemMove();
        return;
    }
    // Records where the press was in screen coordinates and the frame at that moment. Left drags
    // then move the window relative to both.
    m_windowDrag = WindowDrag{convertPointToScreen(event.locationInWindow()), frame()};
}

bool Window::performCancelKey(const Event& event)
{
    // Only an Escape key down counts. Any other event goes on to the other key equivalents.
    if (event.type() != EventType::KeyDown || event.charactersIgnoringModifiers() != QString(QChar(KeyCharacter::Escape)))
        return false;
    auto* delegate = dynamic_cast<ActionTarget*>(m_delegate);
    if (!delegate || !delegate->respondsToAction(QStringLiteral("cancelOperation:")))
        return false;
    // The delegate's cancelOperation: gets the window as its argument, and the key counts as
    // handled.
    delegate->tryToPerform(QStringLiteral("cancelOperation:"), ActionArgument(this));
    return true;
}

bool Window::performKeyEquivalent(const Event& event)
{
    const WeakPtr<Responder> alive(this);
    if (performCancelKey(event))
        return true;
    if (View* content = contentView(); content && content->performKeyEquivalent(event))
        return true;
    // If the content view's handling destroyed the window, the key counts as handled, so the
    // caller neither consults the menu nor touches the window.
    if (!alive)
        return true;
    // The main menu is the last to look for a key equivalent.
    const std::shared_ptr<Menu> menu = Application::shared().mainMenu();
    return menu && menu->performKeyEquivalent(event);
}

void Window::keyDown(const Event& event)
{
    const bool plain = !(event.modifierFlags() & (CommandKeyMask | ControlKeyMask | OptionKeyMask));
    // Shift is not excluded, so backtab may carry it. Tab with Command, Control or Option goes up
    // the responder chain instead.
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
    // Options are checked in this order and the first one present decides. An area with none of
    // them is never active.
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
    // The pointer counts as inside only while it is in the window and within the content rect,
    // whose origin in window coordinates is (0,0).
    const bool inWindow = m_mouseInside && QRectF(QPointF(0, 0), contentRect().size()).contains(location);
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
            // Inactive areas are skipped, and so are areas without TrackingEnabledDuringMouseDrag
            // while a button is dragged.
            if (!trackingAreaIsActive(view, options) || (dragging && !(options & TrackingEnabledDuringMouseDrag)))
                continue;
            // TrackingInVisibleRect makes the area follow the view's visible part, so it needs no
            // update when the view is scrolled or resized.
            const QRectF rect = options & TrackingInVisibleRect ? view.visibleRect() : area->rect();
            // Hidden views and views with hidden ancestors never contain the pointer, so hiding a
            // view makes the next event report an exit.
            const bool inside = inWindow && !view.isHiddenOrHasHiddenAncestor()
                                && view.convertRectToView(rect, nullptr).contains(location);
            // Enter and exit are reported only on a change of the area's remembered state. A
            // cursor update is reported only on entering, and only with TrackingCursorUpdate.
            if (inside != area->isMouseInside()) {
                area->setMouseInside(inside);
                if (options & TrackingMouseEnteredAndExited)
                    (inside ? entries : exits).push_back({area, inside ? EventType::MouseEntered : EventType::MouseExited});
                if (inside && (options & TrackingCursorUpdate))
                    updates.push_back({area, EventType::CursorUpdate});
            } else if (inside && (options & TrackingMouseMoved) && (moving || dragging)) {
                // Moves are reported for an area the pointer stays inside, and only on move or
                // drag events.
                moves.push_back({area, EventType::MouseMoved});
            }
        }
    });
    const WeakPtr<Responder> alive(this);
    // Reports are sent after the walk, so owner handlers that change views or areas do not disturb
    // it. Exits come before entries, so crossing between adjacent areas is heard as leaving, then
    // entering.
    for (const auto* reports : {&exits, &entries, &updates, &moves}) {
        for (const Report& report : *reports) {
            // A handler may destroy the window, and the rest of the reports are then dropped.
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
    // (−1,−1) lies outside the content rect, so when the pointer is outside the window, no cursor
    // rect near the content origin matches.
    if (alive)
        updateCursor(inWindow ? location : QPointF(-1, -1));
}

void Window::invalidateCursorRectsForView(View* view)
{
    // All rects in the subtree are discarded before any view rebuilds its own, so no view sees
    // stale rects of another. A null view does nothing.
    forEachView(view, [](View& v) { v.discardCursorRects(); });
    if (view)
        view->setTrackingAreasNeedUpdate(); // geometry-like change: both are rebuilt
    // Resets every view in the subtree, whether or not it was flagged, unlike
    // resetCursorRectsIfNeeded.
    forEachView(view, [](View& v) { v.resetCursorRects(); v.cursorRectsWereReset(); });
}

void Window::resetCursorRectsIfNeeded()
{
    // Rebuilds only views that asked for it, so most pointer moves leave cursor rects untouched.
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
        // Each rect is clipped to its view's visible part, so scrolled-away portions do not set
        // the cursor.
        const QRectF visible = view.convertRectToView(view.visibleRect(), nullptr);
        for (const View::CursorRect& rect : view.cursorRects())
            if (view.convertRectToView(rect.rect, nullptr).intersected(visible).contains(location))
                over = rect.cursor; // later views lie on top
    });
    // The last matching view in drawing order wins, and within a view its last rect. The cursor is
    // set only when it differs from the current one.
    if (over) {
        if (!(Cursor::current() == *over))
            over->set();
        m_cursorFromRect = true;
    } else if (m_cursorFromRect) {
        // The arrow is restored only when a rect set the cursor before, so cursors set elsewhere
        // are left alone when the pointer is over no rect.
        Cursor::arrow().set();
        m_cursorFromRect = false;
    }
}

// Conversions -------------------------------------------------------------------------------

QPointF Window::convertPointToScreen(QPointF point) const
{
    // Window coordinates share the frame's origin, so both conversions just add or subtract the
    // frame's bottom-left.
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
    return Screen::qtGlobalFromScreen(point);
}

QPointF Window::screenFromQtGlobal(QPointF point)
{
    return Screen::screenFromQtGlobal(point);
}

double Window::backingScaleFactor() const
{
    // The Qt widget's device pixel ratio, for example 2.0 on a doubled screen.
    return m_widget->devicePixelRatioF();
}

void Window::setToolbar(std::shared_ptr<Toolbar> toolbar)
{
    if (toolbar == m_toolbar)
        return;
    if (m_toolbar) {
        m_toolbar->setWindow(nullptr);
        // The old toolbar's widget is unparented, so it is neither shown with nor destroyed along
        // with this window's widget.
        if (QWidget* bar = m_toolbar->widget(); bar->parentWidget() == m_widget.get())
            bar->setParent(nullptr);
    }
    m_toolbar = std::move(toolbar);
    if (m_toolbar) {
        m_toolbar->setWindow(this);
        // The new toolbar's items are validated right away, and layoutContent then reparents its
        // widget and places it under the menu bar.
        m_toolbar->validateVisibleItems();
    }
    layoutContent();
}

void Window::toggleToolbarShown()
{
    if (m_toolbar)
        m_toolbar->setVisible(!m_toolbar->isVisible());
}

WindowAnimator Window::animator()
{
    return WindowAnimator(*this);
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
    // The controller sits between the window and Responder's own next responder, so actions the
    // window does not handle reach it first.
    if (WindowController* controller = windowController())
        return controller;
    return Responder::nextResponder();
}

} // namespace platform

#pragma once

#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/Responder.h"

#include <QPointer>
#include <QRectF>
#include <memory>

class QEvent;
class QWidget;

namespace platform {

class View;
class WindowController;

// What a window tells its owner. Its messages (closing, resizing, …) come with the windows
// issue; a delegate that derives from ActionTarget also answers the window's actions.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
};

// A top-level window around a content view, and the event side of it: every mouse, wheel,
// gesture and key event of its views arrives here from Qt and is dispatched as the platform
// does it:
// - a press goes to the view that hitTest answers at the point (which may let it through to
//   what lies beneath); the drags and the release go to the view that took the press;
// - a right press, or a left press with Control, opens the context menu of the hit view or
//   of the nearest superview that has one (menuForEvent);
// - a left press makes the hit view first responder when it accepts while the press is the
//   current event;
// - a key first runs performKeyEquivalent down the view tree and through the main menu, then
//   goes to the first responder and along the next-responder chain (view, superviews, this
//   window, its window controller), ending in a beep; Tab and Shift-Tab at the window move
//   the focus along the key-view loop;
// - the wheel and pinches go to the view under the pointer;
// - tracking areas and cursor rectangles follow every move and drag.
// Coordinates of the window run y up from the bottom-left corner of its content; the screen's
// run y up from the bottom of the primary screen.
class Window : public Responder {
    PLATFORM_ACTION_TABLE
public:
    // `contentRect` in screen coordinates.
    explicit Window(const QRectF& contentRect = QRectF(100, 100, 480, 270));
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    QWidget* widget() const { return m_widget.get(); }
    View* contentView() const;
    // The window owns its content view; a previous one is deleted.
    void setContentView(View* view);
    QString title() const;
    void setTitle(const QString& title);
    // The content's rectangle on the screen (frames are not drawn by us).
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    void setContentSize(QSizeF size);

    // Showing and the keyboard.
    void orderFront();
    void orderOut();
    void makeKeyAndOrderFront();
    bool isVisible() const;
    void makeKeyWindow();
    void makeMainWindow();
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return true; }
    // Told by the application when the window gains or loses key or main status.
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual void becomeMainWindow();
    virtual void resignMainWindow();

    // The responder that gets keys first: a view of this window, or the window itself.
    Responder* firstResponder() const;
    // Asks the current first responder to resign and the new one to become first responder;
    // false when either refuses (a new one that refuses leaves the window first responder).
    // Null makes the window first responder.
    bool makeFirstResponder(Responder* responder);
    View* initialFirstResponder() const;
    void setInitialFirstResponder(View* view);

    // The key-view loop.
    void selectNextKeyView();
    void selectPreviousKeyView();
    void selectKeyViewFollowingView(View* view);
    void selectKeyViewPrecedingView(View* view);
    // Links every view in reading order: top to bottom, then left to right, depth first.
    void recalculateKeyViewLoop();
    bool autorecalculatesKeyViewLoop() const { return m_autorecalculatesKeyViewLoop; }
    void setAutorecalculatesKeyViewLoop(bool on) { m_autorecalculatesKeyViewLoop = on; }

    // Dispatch (see above). sendEvent is the platform event's way in; handleQtEvent maps a
    // Qt event that reached one of the window's widgets and sends it; false when the event
    // is not the window's to handle.
    void sendEvent(const Event& event);
    bool handleQtEvent(QWidget* receiver, QEvent* event);
    // Key equivalents of the views, then of the main menu.
    bool performKeyEquivalent(const Event& event) override;
    // Tab and Shift-Tab select key views; other keys go on to the window controller.
    void keyDown(const Event& event) override;
    // Moves without a button also go to the first responder when on (off by default).
    bool acceptsMouseMovedEvents() const { return m_acceptsMouseMovedEvents; }
    void setAcceptsMouseMovedEvents(bool on) { m_acceptsMouseMovedEvents = on; }
    QPointF mouseLocationOutsideOfEventStream() const { return m_mouseLocation; }

    // Tracking areas and cursor rectangles of views whose geometry changed are rebuilt
    // before the next mouse event; these force it.
    void updateTrackingAreasIfNeeded();
    void invalidateCursorRectsForView(View* view);
    void resetCursorRectsIfNeeded();

    // Conversions.
    QPointF convertPointToScreen(QPointF point) const;
    QPointF convertPointFromScreen(QPointF point) const;
    QRectF convertRectToScreen(const QRectF& rect) const;
    QRectF convertRectFromScreen(const QRectF& rect) const;
    static QPointF qtGlobalFromScreen(QPointF point);
    static QPointF screenFromQtGlobal(QPointF point);
    double backingScaleFactor() const;

    // Not owned. The window's next responder is its window controller.
    WindowDelegate* delegate() const { return m_delegate; }
    void setDelegate(WindowDelegate* delegate) { m_delegate = delegate; }
    WindowController* windowController() const;
    void setWindowController(WindowController* controller);
    Responder* nextResponder() const override;

private:
    class WidgetImpl;
    void selectKeyView(bool forward);
    void dispatchMouseDown(const Event& event);
    void dispatchToMouseDownView(const Event& event);
    void trackMouse(const Event& event);
    void updateCursor(QPointF location);
    View* viewAt(QPointF location) const;
    int clickCountFor(const Event& event);
    Event fromQtMouse(QWidget* receiver, const QEvent& event);
    QPointF windowPoint(QWidget* receiver, QPointF local) const;
    void contentResized();
    bool trackingAreaIsActive(const View& view, unsigned options) const;

    std::unique_ptr<QWidget> m_widget;
    QPointer<QWidget> m_contentView;
    WeakPtr<Responder> m_firstResponder;
    WeakPtr<Weakable> m_initialFirstResponder;
    WeakPtr<Weakable> m_mouseDownView;
    WindowDelegate* m_delegate = nullptr;
    WeakPtr<Weakable> m_windowController;
    bool m_autorecalculatesKeyViewLoop = false;
    bool m_acceptsMouseMovedEvents = false;
    QPointF m_mouseLocation;
    bool m_mouseInside = false;
    bool m_cursorFromRect = false;
    // The last press, for click counting.
    struct Press {
        int button = -1;
        double time = 0.0;
        QPointF location;
        int count = 0;
    } m_lastPress;
};

} // namespace platform

#pragma once

#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Validation.h"

#include "platform/core/UndoManager.h"
#include "platform/graphics/Color.h"

#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QMenuBar;
class QWidget;

namespace platform {

class DraggingDestination;
class DraggingInfo;
class MainMenuBar;
class MenuItem;
class Toolbar;
class UndoManager;
class View;
class Window;
class WindowAnimator;
class WindowController;

// Window style bits as the platform numbers them (borderless is none of them).
enum WindowStyleMask : unsigned {
    WindowStyleBorderless = 0,
    WindowStyleTitled = 1u << 0,
    WindowStyleClosable = 1u << 1,
    WindowStyleMiniaturizable = 1u << 2,
    WindowStyleResizable = 1u << 3,
    WindowStyleFullScreen = 1u << 14,
};

enum class WindowLevel { Normal = 0, Floating = 3 };
enum class WindowOrderingMode { Below = -1, Out = 0, Above = 1 };

// Posted on the default notification centre with the window as object.
inline const QString WindowDidBecomeKeyNotification = QStringLiteral("WindowDidBecomeKeyNotification");
inline const QString WindowDidResignKeyNotification = QStringLiteral("WindowDidResignKeyNotification");
inline const QString WindowDidBecomeMainNotification = QStringLiteral("WindowDidBecomeMainNotification");
inline const QString WindowDidResignMainNotification = QStringLiteral("WindowDidResignMainNotification");
inline const QString WindowWillCloseNotification = QStringLiteral("WindowWillCloseNotification");
inline const QString WindowDidMoveNotification = QStringLiteral("WindowDidMoveNotification");
inline const QString WindowDidResizeNotification = QStringLiteral("WindowDidResizeNotification");
inline const QString WindowDidEnterFullScreenNotification = QStringLiteral("WindowDidEnterFullScreenNotification");
inline const QString WindowDidExitFullScreenNotification = QStringLiteral("WindowDidExitFullScreenNotification");
// The content layout rectangle changed (its observers re-read it).
inline const QString WindowContentLayoutRectDidChangeNotification = QStringLiteral("WindowContentLayoutRectDidChangeNotification");

// What a window tells its owner and asks of it. Messages with a default are optional.
// A delegate that derives from ActionTarget also answers the window's actions, among them
// "cancelOperation:", which the window sends it for Escape when it answers it.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window& /*window*/) { return true; }
    virtual void windowWillClose(Window& /*window*/) {}
    // The undo manager of the window's views; null leaves it to the document, else the
    // window's own.
    virtual UndoManager* windowWillReturnUndoManager(Window& /*window*/) { return nullptr; }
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
class Window : public Responder, public MenuItemValidation {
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
    // The frame on the screen, y up. The desktop draws title bars outside it, so the frame
    // holds the menu bar, the toolbar and the content; a borderless window with a shadow paints the shadow
    // in a margin outside it.
    QRectF frame() const;
    void setFrame(const QRectF& frame, bool display = true);
    void setFrameOrigin(QPointF origin);
    void setContentSize(QSizeF size);
    // The content view's rectangle on the screen (the frame below the menu bar and toolbar).
    QRectF contentRect() const;
    // The content bounds less the part that the title bar overlaps (none on Linux unless set).
    QRectF contentLayoutRect() const;
    double titlebarOverlap() const { return m_titlebarOverlap; }
    void setTitlebarOverlap(double height);

    // Style and appearance.
    unsigned styleMask() const { return m_styleMask; }
    void setStyleMask(unsigned mask);
    WindowLevel level() const { return m_level; }
    void setLevel(WindowLevel level);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque);
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double alpha);
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool shadow);
    // The margin that a borderless, non-opaque window with a shadow paints its shadow in.
    double shadowMargin() const;
    // The outline that casts that shadow, in window coordinates; empty for the whole frame.
    const QPainterPath& shadowPath() const { return m_shadowPath; }
    void setShadowPath(const QPainterPath& path);
    // Clicks pass through to what lies beneath.
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores);
    bool isMovableByWindowBackground() const { return m_movableByBackground; }
    void setMovableByWindowBackground(bool movable) { m_movableByBackground = movable; }
    bool isTitleHidden() const { return m_titleHidden; }
    void setTitleHidden(bool hidden);
    bool titlebarAppearsTransparent() const { return m_titlebarTransparent; }
    void setTitlebarAppearsTransparent(bool transparent) { m_titlebarTransparent = transparent; }
    bool isCloseButtonHidden() const { return m_closeButtonHidden; }
    void setCloseButtonHidden(bool hidden);
    bool isFullScreen() const { return (m_styleMask & WindowStyleFullScreen) != 0; }
    void toggleFullScreen();

    // Animates the frame and the alpha value in the current animation context.
    WindowAnimator animator();

    // The frame is stored in the user defaults under the name on every move and resize, and
    // a stored one applied when the name is set. False when another window holds the name.
    const QString& frameAutosaveName() const { return m_frameAutosaveName; }
    bool setFrameAutosaveName(const QString& name);
    void saveFrameUsingName(const QString& name) const;
    // Applies a stored frame; false when none parses. One that lies on no screen comes back
    // on the main screen's visible frame.
    bool setFrameUsingName(const QString& name);
    static QString frameDefaultsKey(const QString& name);

    // Child windows stay above their parent, move with it, hide and close with it.
    void addChildWindow(Window* child, WindowOrderingMode ordered = WindowOrderingMode::Above);
    void removeChildWindow(Window* child);
    std::vector<Window*> childWindows() const;
    Window* parentWindow() const;

    // Sheets: window-modal at the top centre of this window. A second sheet waits until the
    // one shown has ended; the completion gets the return code on the main thread.
    using SheetCompletion = std::function<void(long returnCode)>;
    void beginSheet(Window* sheet, SheetCompletion completion = {});
    void endSheet(Window* sheet, long returnCode);
    void endSheet(Window* sheet);
    Window* attachedSheet() const;
    Window* sheetParent() const;
    bool isSheet() const { return sheetParent() != nullptr; }

    // The toolbar shown above the content, shared with nobody else.
    const std::shared_ptr<Toolbar>& toolbar() const { return m_toolbar; }
    void setToolbar(std::shared_ptr<Toolbar> toolbar);
    void toggleToolbarShown();
    // Lays out the toolbar and the content after the toolbar changed height or visibility.
    void layoutContent();
    // The application's main menu, shown by titled windows that can become main and are no
    // sheets; null for the others or without a main menu.
    QMenuBar* menuBar() const;
    // Shows, refreshes or removes the menu bar after the main menu or the window's kind changed.
    void updateMenuBar();

    // Drops: the window takes the registered types when its delegate (or the window itself)
    // is a DraggingDestination; views register their own and come first.
    void registerForDraggedTypes(const QStringList& types);
    void unregisterDraggedTypes();
    const QStringList& registeredDraggedTypes() const { return m_draggedTypes; }
    // A drag over the window at info's location: entered, updated or exited as the
    // destination under it changes; answers the operation chosen.
    unsigned draggingMoved(DraggingInfo& info);
    void draggingLeft(DraggingInfo& info);
    // Prepare, perform and conclude at the destination; false when it refused.
    bool draggingDropped(DraggingInfo& info);
    void draggingEnded(DraggingInfo* info);

    // The undo manager: the delegate's, else the window controller's document's, else the
    // window's own. undo: and redo: are validated and titled from its action names.
    UndoManager* undoManager();
    void undo();
    void redo();
    bool validateMenuItem(MenuItem& item) override;

    // Closing: performClose asks the delegate first and beeps when it refuses; close does not ask.
    virtual void performClose();
    void close();
    bool isReleasedWhenClosed() const { return false; }

    // Showing and the keyboard. A window that cannot become key never takes the keyboard.
    void orderFront();
    void orderWindow(WindowOrderingMode mode, Window* relativeTo = nullptr);
    void orderOut();
    void makeKeyAndOrderFront();
    bool isVisible() const;
    void makeKeyWindow();
    void makeMainWindow();
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return true; }
    // Told by the application when the window gains or loses key or main status; they post
    // the notifications.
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
    // Escape sent as "cancelOperation:" to a delegate that answers it.
    bool performCancelKey(const Event& event);
    // Tab and Shift-Tab select key views; other keys go on to the window controller.
    void keyDown(const Event& event) override;
    // Moves without a button also go to the first responder when on (off by default).
    bool acceptsMouseMovedEvents() const { return m_acceptsMouseMovedEvents; }
    void setAcceptsMouseMovedEvents(bool on) { m_acceptsMouseMovedEvents = on; }
    QPointF mouseLocationOutsideOfEventStream() const { return m_mouseLocation; }
    // Moves the window with the pointer from a left press until the button is released: the
    // compositor moves it where windows cannot place themselves (Wayland), elsewhere the window
    // follows the drags of that press, which then reach no view.
    void performWindowDragWithEvent(const Event& event);
    bool isPerformingWindowDrag() const { return m_windowDrag.has_value(); }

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
    // Between window coordinates (y up) and the top-level widget's (y down).
    QPointF qtPointFromWindow(QPointF point) const;
    // Where the content view sits in the top-level widget (below the toolbar, inside the
    // shadow margin).
    QPointF contentViewOrigin() const;
    double backingScaleFactor() const;

    // Not owned. The window's next responder is its window controller.
    WindowDelegate* delegate() const { return m_delegate; }
    void setDelegate(WindowDelegate* delegate) { m_delegate = delegate; }
    WindowController* windowController() const;
    void setWindowController(WindowController* controller);
    Responder* nextResponder() const override;

private:
    class WidgetImpl;
    friend class WidgetImpl;
    void applyWindowFlags(const QRectF& keep);
    void widgetMoved();
    // Notes a new frame: notifications and the autosaved frame.
    void frameChanged();
    void placeSheet(Window* sheet) const;
    void showNextSheet();
    void postNotification(const QString& name);
    QRectF widgetRectForFrame(const QRectF& frame) const;
    QRectF contentHostRect() const;
    double toolbarHeight() const;
    double menuBarHeight() const;
    bool showsMainMenu() const;
    void selectKeyView(bool forward);
    void dispatchEvent(const Event& event);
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
    unsigned m_styleMask = WindowStyleTitled | WindowStyleClosable | WindowStyleMiniaturizable | WindowStyleResizable;
    WindowLevel m_level = WindowLevel::Normal;
    bool m_opaque = true;
    Color m_backgroundColor;
    double m_alphaValue = 1.0;
    bool m_hasShadow = true;
    QPainterPath m_shadowPath;
    bool m_ignoresMouseEvents = false;
    bool m_movableByBackground = false;
    bool m_titleHidden = false;
    bool m_titlebarTransparent = false;
    bool m_closeButtonHidden = false;
    double m_titlebarOverlap = 0.0;
    QString m_title;
    QRectF m_frame;
    QRectF m_frameBeforeFullScreen;
    QString m_frameAutosaveName;
    bool m_applyingFrame = false;
    WeakPtr<Responder> m_parentWindow;
    std::vector<WeakPtr<Responder>> m_childWindows;
    struct PendingSheet {
        WeakPtr<Responder> sheet;
        SheetCompletion completion;
    };
    std::vector<PendingSheet> m_sheets; // the first one is shown
    WeakPtr<Responder> m_sheetParent;
    std::shared_ptr<Toolbar> m_toolbar;
    QPointer<MainMenuBar> m_menuBar; // a child of the widget
    std::unique_ptr<UndoManager> m_ownUndoManager;
    bool m_closing = false;
    bool m_flagsApplied = false;
    QStringList m_draggedTypes;
    DraggingDestination* m_dragDestination = nullptr;
    WeakPtr<Weakable> m_dragDestinationObject;
    bool handleQtDrag(QEvent* event);
    DraggingDestination* destinationAt(QPointF location, const QStringList& offered);
    QPointer<QWidget> m_contentView;
    WeakPtr<Responder> m_firstResponder;
    WeakPtr<Weakable> m_initialFirstResponder;
    WeakPtr<Weakable> m_mouseDownView;
    struct WindowDrag {
        QPointF startPoint; // on the screen
        QRectF startFrame;
    };
    std::optional<WindowDrag> m_windowDrag;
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

/*
 * Shows a view controller's view in a shape window tied to a parent window and anchored to a
 * rectangle in that parent. The view controller holds only a weak link back to the window
 * controller, and the window controller owns the view controller. On each showing,
 * orderFrontWindowUsingAnimation resets the anchor edge to the preferred one and asks
 * setupWindowTargetFrameAndEdge for a frame; fitWindowFrameWithAnchorEdge writes m_anchorEdge as a
 * side effect, and the later geometry steps read it through anchorScreenFrame. Closing runs as a
 * fade-out, then shapeWindowDidFinishCloseAnimation detaches the window, notifies the delegate,
 * may make the parent key, and may schedule the controller's own deletion.
 */
#include "framework/controls/QZShapeWindowController.h"

#include "framework/controls/QZScopeBarButton.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

// Used only when both the view controller's and this controller's borders are negative.
constexpr double kDefaultBorder = 10.0;
// Arrow size in anchor mode 1; windowAnchorSize caps both values by the anchor frame's own size.
constexpr double kArrowLength = 28.0; // along the anchor side
constexpr double kArrowDepth = 18.0;

// For the two Y edges the arrow's length runs horizontally and its depth vertically.
bool isVertical(unsigned edge)
{
    return edge == QZMinYEdge || edge == QZMaxYEdge;
}

// Treats the edge constants as 0 to 3, with each opposite pair two apart; for example, 3 maps to 1
// and 0 maps to 2.
unsigned oppositeEdge(unsigned edge)
{
    return (edge + 2) % 4;
}

} // namespace

// View controllers -------------------------------------------------------------------------------

QZShapeWindowController* QZShapeWindowViewController::windowController() const
{
    // The weak reference guards the typed raw pointer, so a destroyed controller reads as null
    // instead of as a dangling pointer.
    return m_windowController ? m_windowControllerPointer : nullptr;
}

void QZShapeWindowViewController::setWindowController(QZShapeWindowController* controller)
{
    // Both fields are always set together; passing null clears the link.
    m_windowController = controller;
    m_windowControllerPointer = controller;
}

void QZShapeWindowViewController::disconnectAndClose()
{
    // Closes with the parent made key afterwards, unlike the resign-key and cancel paths.
    if (QZShapeWindowController* controller = windowController())
        controller->closeWindowAndMakeParentKey(true);
}

void QZShapeWindowViewController::finishEditing()
{
    // Making the window its own first responder ends any active field edit. This runs before the
    // close, and so before disconnectObject is called.
    if (QZShapeWindowController* controller = windowController())
        if (Window* window = controller->shapeWindow())
            window->makeFirstResponder(window);
    disconnectAndClose();
}

void QZShapeWindowViewController::cancelEditing()
{
    // Edits are discarded first; the close then calls disconnectObject.
    cancelEdits();
    disconnectAndClose();
}

// With a heading, the field wraps and is measured at its own width. Any extra height grows the
// field downward: lowering y keeps its top in place in y-up coordinates, and the view grows by the
// same amount. For example, a field 17 high that needs 34 moves down 17, and the view becomes 17
// taller.
void TarvikAutoHeightAdjustingShapeWindowViewController::setupHeadingField(TextField& field, const QString& heading,
                                                                           View& contentContainerView)
{
    View* own = view();
    QRectF viewFrame = own->frame();
    const QRectF fieldFrame = field.frame(), containerFrame = contentContainerView.frame();
    if (!heading.isEmpty()) {
        field.setStringValue(heading);
        field.setLineBreakMode(LineBreakMode::WordWrap);
        const QSizeF fitting = field.cell()->cellSizeForBounds(QRectF(0, 0, fieldFrame.width(), 100));
        if (fitting.height() > fieldFrame.height()) {
            const double growth = fitting.height() - fieldFrame.height();
            field.setFrame(QRectF(fieldFrame.x(), fieldFrame.y() - growth, fitting.width(), fitting.height()));
            viewFrame.setHeight(viewFrame.height() + growth);
        }
    } else {
        // With no heading, the view shrinks by the gap between the field's top and the container's
        // top, e.g. 120 − 100 = 20, and the field is hidden.
        viewFrame.setHeight(viewFrame.height() - ((fieldFrame.y() + fieldFrame.height()) - (containerFrame.y() + containerFrame.height())));
        field.setHidden(true);
    }
    own->setFrame(viewFrame);
}

// The controller -----------------------------------------------------------------------------------

const ActionTable& QZShapeWindowController::staticActionTable()
{
    // Built once, on first use. It extends WindowController's table so that the "cancelOperation:"
    // action reaches cancelOperation.
    static const ActionTable table = ActionTableBuilder<QZShapeWindowController>(&WindowController::staticActionTable())
                                         .action(QStringLiteral("cancelOperation:"), &QZShapeWindowController::cancelOperation)
                                         .build();
    return table;
}

QZShapeWindowController::QZShapeWindowController()
{
    // The empty frame is replaced when the window is shown; the window is owned through setWindow.
    auto window = std::make_unique<QZShapeWindow>(QRectF());
    QZShapeWindow* shape = window.get();
    setWindow(std::move(window));
    shape->setDelegate(this);
    // The observer is registered only for this controller's own window, so other windows losing
    // key status do not trigger windowDidResignKey.
    m_resignKeyObservation = NotificationCenter::defaultCenter().observe(
        WindowDidResignKeyNotification, shape, [this](const Notification&) { windowDidResignKey(); });
}

// Delegates first so the window exists, then stores the parent weakly and the anchor in the
// parent's coordinates.
QZShapeWindowController::QZShapeWindowController(Window* parentWindow, const QRectF& anchorFrame) : QZShapeWindowController()
{
    m_parentWindow = parentWindow;
    m_anchorFrame = anchorFrame;
}

// Clears every back-pointer that could still reach this object: the view controller's, the content
// view's, and the window's delegate and controller. It also detaches the window from its parent.
QZShapeWindowController::~QZShapeWindowController()
{
    if (m_viewController)
        m_viewController->setWindowController(nullptr);
    if (QZShapeWindowContentView* content = shapeContentView())
        content->setController(nullptr);
    if (QZShapeWindow* window = shapeWindow()) {
        window->setDelegate(nullptr);
        window->setController(nullptr);
        if (Window* parent = window->parentWindow())
            parent->removeChildWindow(window);
    }
}

// Unlinks the old view controller before releasing it, so a view controller never keeps a link to
// a controller that no longer owns it.
void QZShapeWindowController::setViewController(std::unique_ptr<QZShapeWindowViewController> viewController)
{
    if (m_viewController)
        m_viewController->setWindowController(nullptr);
    m_viewController = std::move(viewController);
    if (m_viewController)
        m_viewController->setWindowController(this);
}

QZShapeWindow* QZShapeWindowController::shapeWindow() const
{
    // Returns null when no window is loaded or the window is not a QZShapeWindow.
    return dynamic_cast<QZShapeWindow*>(windowIfLoaded());
}

QZShapeWindowContentView* QZShapeWindowController::shapeContentView() const
{
    QZShapeWindow* window = shapeWindow();
    return window ? dynamic_cast<QZShapeWindowContentView*>(window->contentView()) : nullptr;
}

double QZShapeWindowController::windowViewBorder() const
{
    // A negative value means "unset". For example, view controller −1 and controller 4 give 4;
    // both −1 give 10.
    if (m_viewController && m_viewController->windowViewBorder() >= 0)
        return m_viewController->windowViewBorder();
    return m_windowViewBorder >= 0 ? m_windowViewBorder : kDefaultBorder;
}

QSizeF QZShapeWindowController::contentViewSize() const
{
    // Returns a zero size without a view controller or view; the window is then sized from the
    // anchor and border alone.
    return m_viewController && m_viewController->view() ? m_viewController->view()->frame().size() : QSizeF(0, 0);
}

QSizeF QZShapeWindowController::windowAnchorSize() const
{
    // In modes other than 1, the whole anchor frame is the tab. In mode 1, the arrow is capped:
    // for a Y edge and a 20×40 anchor the result is 20×18.
    if (m_anchorMode != 1)
        return m_anchorFrame.size();
    if (isVertical(m_anchorEdge))
        return QSizeF(std::min(kArrowLength, m_anchorFrame.width()), std::min(kArrowDepth, m_anchorFrame.height()));
    return QSizeF(std::min(kArrowDepth, m_anchorFrame.width()), std::min(kArrowLength, m_anchorFrame.height()));
}

// In mode 1, the arrow is centred across the anchor, and on a Max edge it is pushed to the
// anchor's far end, but never short of its middle. Example: a MaxY edge with anchor x 100, width
// 50, height 40 and an arrow of 28×18 gives x = 100 + trunc(22/2) = 111 and y = max(y+22, y+20) =
// y+22.
QRectF QZShapeWindowController::anchorFrameOnEdge(unsigned edge) const
{
    const QRectF n = m_anchorFrame;
    if (m_anchorMode != 1)
        return n;
    const QSizeF size = windowAnchorSize();
    const double aw = size.width(), ah = size.height();
    double x = n.x(), y = n.y();
    if (isVertical(edge))
        x = n.x() + std::trunc((n.width() - aw) / 2);
    else
        y = n.y() + std::trunc((n.height() - ah) / 2);
    if (edge == QZMaxXEdge)
        x = std::max(n.x() + n.width() - aw, n.x() + n.width() / 2);
    else if (edge == QZMaxYEdge)
        y = std::max(n.y() + n.height() - ah, n.y() + n.height() / 2);
    return QRectF(std::round(x), std::round(y), aw, ah);
}

// Returns an empty rect once the weakly held parent is gone.
QRectF QZShapeWindowController::anchorScreenFrameOnEdge(unsigned edge) const
{
    Window* parent = parentWindow();
    return parent ? parent->convertRectToScreen(anchorFrameOnEdge(edge)) : QRectF();
}

// Along the edge axis, the content and the anchor are stacked with a 2-point gap; across it, the
// wider of the two is used, and the border is added on both sides. Example for a Y edge: content
// 200×100, anchor 28×18, border 10 give 220×140.
QSizeF QZShapeWindowController::windowContentSizeForEdge(unsigned edge) const
{
    const QSizeF content = contentViewSize(), anchor = windowAnchorSize();
    const double b = windowViewBorder();
    if (isVertical(edge))
        return QSizeF(std::max(content.width(), anchor.width()) + 2 * b, content.height() + anchor.height() + 2 + 2 * b);
    return QSizeF(content.width() + anchor.width() + 2 + 2 * b, std::max(content.height(), anchor.height()) + 2 * b);
}

// Writes m_anchorEdge even when it returns an empty rect, so callers see the last edge tried. For
// Min edges, the window's far side sits 2 past the anchor's far side. For Max edges, it starts at
// the anchor's origin.
QRectF QZShapeWindowController::fitWindowFrameWithAnchorEdge(unsigned edge, const QRectF& v, bool canSwitchEdge, bool forceEdge)
{
    m_anchorEdge = edge;
    const QSizeF size = windowContentSizeForEdge(edge);
    const double w = size.width(), h = size.height();
    const QRectF a = anchorScreenFrameOnEdge(edge);
    double x = std::floor(a.x()), y = std::floor(a.y());
    if (edge == QZMinXEdge)
        x = std::floor(a.x()) + a.width() + 2 - w;
    else if (edge == QZMinYEdge)
        y = std::floor(a.y()) + a.height() + 2 - h;
    const QRectF frame(x, y, w, h);
    // Any edge number above QZMaxYEdge skips the fit test.
    if (forceEdge || edge > QZMaxYEdge)
        return frame;
    // Only the side the window extends toward is checked against the boundary.
    const bool fits = edge == QZMinXEdge   ? v.x() <= x
                      : edge == QZMinYEdge ? v.y() <= y
                      : edge == QZMaxXEdge ? x + w <= v.x() + v.width()
                                           : y + h <= v.y() + v.height();
    if (fits)
        return frame;
    // The retry passes canSwitchEdge false, so there is at most one switch and no loop. Callers
    // detect a failure with isNull.
    if (canSwitchEdge)
        return fitWindowFrameWithAnchorEdge(oppositeEdge(edge), v, false, false);
    return {};
}

QPointF QZShapeWindowController::anchorBorderOffsetForWindowFrame(const QRectF& r) const
{
    // For X edges, the y shift is half the spare height in mode 1, e.g. trunc((140 − 18)/2) = 61;
    // otherwise it is the height minus twice the anchor height.
    const QRectF a = anchorScreenFrame();
    if (!isVertical(m_anchorEdge))
        return QPointF(0, m_anchorMode == 1 ? std::trunc((r.height() - a.height()) / 2) : r.height() - 2 * a.height());
    // Both use the anchor's height, also along a horizontal side.
    return QPointF(m_anchorMode == 1 && m_centerTip ? std::trunc((r.width() - a.height()) / 2) : a.height() + 2, 0);
}

// The frame is nudged only along the anchor side, back toward the visible frame of the parent's
// screen. Each limit keeps a margin of body around the tab or arrow.
QRectF QZShapeWindowController::applyFrameShiftForWindowFrame(const QRectF& frame, QPointF offset) const
{
    QRectF r = frame;
    const QRectF a = anchorScreenFrame();
    QRectF v;
    if (Window* parent = parentWindow())
        if (const std::optional<Screen> screen = Screen::screenContaining(parent->frame()))
            v = screen->visibleFrame();
    if (!isVertical(m_anchorEdge)) {
        // Moves up by the overflow, but by no more than the height minus three anchor heights. For
        // example, v.y 0, r.y −30, height 140 and anchor 18 give a move of min(30, 86) = 30.
        if (const double below = v.y() - r.y(); below > 0) {
            r.moveTop(r.y() + std::min(below, std::max(0.0, r.height() - 3 * a.height())));
        } else if (const double above = (r.y() + r.height()) - (v.y() + v.height()); above > 0) {
            const double room = r.y() - v.y();
            const double limit = room > 0 ? std::min(room, std::max(0.0, r.height() - 2 * a.height() - offset.y())) : 0.0;
            r.moveTop(r.y() - std::min(above, limit));
        }
    } else {
        // For Y edges, horizontal moves are capped so the anchor width, the anchor height and the
        // earlier x offset stay inside the frame.
        const double limit = std::max(0.0, r.width() - a.width() - offset.x() - a.height());
        if (const double beyond = (r.x() + r.width()) - (v.x() + v.width()); beyond > 0) {
            const double room = r.x() - v.x();
            r.moveLeft(r.x() - std::min(beyond, room > 0 ? std::min(room, limit) : 0.0));
        } else if (const double before = v.x() - r.x(); before > 0) {
            r.moveLeft(r.x() + std::min(before, limit));
        }
    }
    return r;
}

QRectF QZShapeWindowController::setupWindowTargetFrameAndEdge()
{
    QRectF v;
    if (Window* parent = parentWindow())
        if (const std::optional<Screen> screen = Screen::screenContaining(parent->frame()))
            v = screen->visibleFrame();
    // Tries the current edge, which may switch to its opposite once. Next it tries a fallback edge
    // taken from kNext, indexed by whatever edge the failed attempts left behind. As a last step
    // it forces the first edge.
    const unsigned first = m_anchorEdge;
    QRectF r = fitWindowFrameWithAnchorEdge(first, v, true, false);
    if (r.isNull()) {
        static constexpr unsigned kNext[4] = {QZMinYEdge, QZMaxXEdge, QZMinYEdge, QZMaxXEdge};
        r = fitWindowFrameWithAnchorEdge(kNext[m_anchorEdge % 4], v, true, false);
        if (r.isNull())
            r = fitWindowFrameWithAnchorEdge(first, v, false, true);
    }
    // The offset is removed before the on-screen shift, and the same offset also bounds that
    // shift.
    const QPointF offset = anchorBorderOffsetForWindowFrame(r);
    r.translate(-offset.x(), -offset.y());
    return applyFrameShiftForWindowFrame(r, offset);
}

QZShapeWindowContentView* QZShapeWindowController::makeContentView() const
{
    return new QZShapeWindowContentView(QRectF());
}

void QZShapeWindowController::setupWindowWithClientView(View* clientView)
{
    QZShapeWindow* window = shapeWindow();
    if (!window)
        return;
    // Wires the window, then the content view, before the window is attached above its parent as a
    // child window.
    window->setClientView(clientView);
    window->setController(this);
    QZShapeWindowContentView* content = makeContentView();
    window->setContentView(content);
    content->setController(this);
    content->setAutoresizesSubviews(false);
    if (Window* parent = parentWindow())
        parent->addChildWindow(window, WindowOrderingMode::Above);
}

void QZShapeWindowController::orderFrontWindowUsingAnimation(bool animated)
{
    QZShapeWindow* window = shapeWindow();
    if (!window)
        return;
    // A missing client view marks the first showing, so the setup below runs once per window.
    const bool firstShowing = !window->clientView();
    if (firstShowing)
        setupWindowWithClientView(m_viewController ? m_viewController->view() : nullptr);
    // Each showing starts from the preferred edge instead of the last edge used.
    m_anchorEdge = m_preferredAnchorEdge;
    const QRectF target = setupWindowTargetFrameAndEdge();
    window->setAnchorEdge(m_anchorEdge);
    QRectF from = anchorScreenFrame();
    if (firstShowing) {
        const double b = windowViewBorder();
        const QSizeF anchor = windowAnchorSize();
        // Inside the window, the client sits at the border inset. For Max edges it also sits
        // beyond the anchor plus the 2-point gap.
        QPointF origin(b, b);
        if (m_anchorEdge == QZMaxXEdge)
            origin = QPointF(b + anchor.width() + 2, b);
        else if (m_anchorEdge == QZMaxYEdge)
            origin = QPointF(b, b + anchor.height() + 2);
        if (View* client = window->clientView()) {
            client->setFrameOrigin(origin);
            // When animated, the client is not added here.
            if (!animated && window->contentView() && !client->superview())
                window->contentView()->addSubview(client);
        }
        // On the first showing, the zoom's start frame is offset by the same 2-point gap, except
        // on the MaxY edge.
        if (m_anchorEdge == QZMinXEdge || m_anchorEdge == QZMaxXEdge)
            from.translate(2, 0);
        else if (m_anchorEdge == QZMinYEdge)
            from.translate(0, 2);
    }
    if (animated)
        window->showWindowUsingZoominFromFrame(from, target);
    else
        window->setFrame(target, true);
    if (View* content = window->contentView())
        content->setNeedsDisplay();
}

void QZShapeWindowController::updateAnchorFrame(const QRectF& frame)
{
    // Re-runs placement without animation; the client view keeps its origin because it is no
    // longer the first showing.
    m_anchorFrame = frame;
    orderFrontWindowUsingAnimation(false);
}

void QZShapeWindowController::closeWindowAndMakeParentKey(bool makeParentKey)
{
    // Re-entry does nothing once closing has begun.
    if (m_controllerIsClosing)
        return;
    m_controllerIsClosing = true;
    // Turned off so that losing key status during the fade cannot start a second close.
    m_closesWhenLoosingKey = false;
    m_makeParentKeyWhenClosed = makeParentKey;
    if (m_viewController)
        m_viewController->disconnectObject();
    if (QZShapeWindow* window = shapeWindow())
        window->hideWindowUsingFadeOut();
}

void QZShapeWindowController::shapeWindowDidFinishCloseAnimation(QZShapeWindow& window)
{
    // Closing the window or calling the delegate may destroy this controller, so `alive` is
    // checked after each of those steps.
    const WeakPtr<Responder> alive(this);
    if (Window* parent = window.parentWindow())
        parent->removeChildWindow(&window);
    window.close();
    if (!alive)
        return;
    if (m_delegate)
        m_delegate->shapeWindowControllerWindowDidClose(*this);
    if (!alive)
        return;
    if (m_makeParentKeyWhenClosed)
        if (Window* parent = parentWindow())
            parent->makeKeyWindow();
    // Deletion is scheduled at most once. If the controller is gone before the task runs,
    // alive.get() is null and deleting null does nothing.
    if (m_autoreleasesWhenClosed && !m_releaseScheduled) {
        m_releaseScheduled = true;
        MainQueue::async([alive] { delete static_cast<QZShapeWindowController*>(alive.get()); });
    }
}

void QZShapeWindowController::windowDidResignKey()
{
    const QZShapeWindow* window = shapeWindow();
    // Key loss is ignored until the order-front animation is complete.
    if (window && window->orderFrontAnimationComplete() && m_closesWhenLoosingKey)
        closeWindowAndMakeParentKey(false);
}

void QZShapeWindowController::cancelOperation()
{
    // When the flag is off, the action does nothing: no edits are discarded and nothing closes.
    if (!m_shouldCloseWithCancelOperation)
        return;
    if (m_viewController)
        m_viewController->cancelEdits();
    closeWindowAndMakeParentKey(false);
}

void QZShapeWindowController::closeImmediatelyAndDoNotNotify()
{
    // The delegate is cleared first, so neither it nor the fade-out path is involved.
    m_delegate = nullptr;
    QZShapeWindow* window = shapeWindow();
    if (!window)
        return;
    if (Window* parent = window->parentWindow())
        parent->removeChildWindow(window);
    window->close();
}

void QZShapeWindowController::willCloseAndRemoveDelegate()
{
    // Notifies at most once, because the delegate is cleared right after.
    if (QZShapeWindowControllerDelegate* delegate = m_delegate) {
        delegate->shapeWindowControllerWindowWillCloseOutOfOrder(*this);
        m_delegate = nullptr;
    }
}

bool QZShapeWindowController::wantsBackgroundViewColorizationWithTopView(View*& /*topView*/, Color& /*color*/)
{
    // By default, no background colorization is requested.
    return false;
}

void QZShapeWindowController::drawExtraContentViewBackgroundAtRect(QPainter& painter, const QRectF&, const BezierPath&)
{
    const QZShapeWindowContentView* content = shapeContentView();
    if (m_anchorImage.isNull() || !content)
        return;
    // The image is drawn at its natural size at the anchor frame's truncated origin plus the
    // offset, and 1 point higher.
    const QRectF x = content->anchorFrame();
    const QRectF target(std::trunc(x.x()) + m_anchorImageOffset.width(), std::trunc(x.y()) + 1 + m_anchorImageOffset.height(),
                        m_anchorImage.size().width(), m_anchorImage.size().height());
    m_anchorImage.drawInRect(painter, target);
}

// Scope-bar accessory -----------------------------------------------------------------------------

QZScopeBarAccessoryWindowController::QZScopeBarAccessoryWindowController(
    std::shared_ptr<QZScopeBarButton> button, std::unique_ptr<QZShapeWindowViewController> viewController, Window* parentWindow,
    const QRectF& anchorFrame, QZScopeBarAccessoryWindowControllerDrawDelegate* drawDelegate)
    : QZShapeWindowController(parentWindow, anchorFrame), m_button(std::move(button)), m_drawDelegate(drawDelegate)
{
    setViewController(std::move(viewController));
    // Scope-bar popovers start placement from the MaxY edge.
    setPreferredAnchorEdge(QZMaxYEdge);
}

QZScopeBarAccessoryWindowController::~QZScopeBarAccessoryWindowController() = default;

void QZScopeBarAccessoryWindowController::drawExtraContentViewBackgroundAtRect(QPainter& painter, const QRectF&, const BezierPath&)
{
    const QZShapeWindowContentView* content = shapeContentView();
    if (!content)
        return;
    // Insets the anchor by 1 on each side, then shifts it −0.5 and +1.5; an anchor of (10, 20, 60,
    // 22) becomes (10.5, 22.5, 58, 20).
    const QRectF y = content->anchorFrame().adjusted(1, 1, -1, -1).translated(-0.5, 1.5);
    if (m_button)
        m_button->drawInRect(painter, y, 1.0, true);
    // The draw delegate paints into the same rect after the button, so its drawing lies on top.
    if (m_drawDelegate)
        m_drawDelegate->scopeBarAccessoryWindowControllerRequestsDrawingOfExtraContentInRect(*this, painter, y);
}

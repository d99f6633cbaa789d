/*
 * Animates a borderless popover window open and closed and draws its outline. Opening either zooms
 * from an anchor frame, revealing the client view through a growing clip view, or fades in.
 * Closing shrinks or fades the window out. Reveal and hide completions hold weak references and
 * check m_windowHasBeenHidden, so a hide started during a reveal stops the reveal's later steps.
 * The content view builds the outline from the controller's anchor and the window's anchor edge,
 * then uses it to fill the background, clip the tint and set the window's shadow path.
 */
#include "framework/controls/QZShapeWindow.h"
#include "framework/controls/QZBorderlessWindow.h"

#include "framework/controls/QZShapeWindowController.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Log.h"
#include "platform/ui/AnimationContext.h"

#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

// Logged when a reveal step is skipped because the window is already being hidden.
const QString kCancelingLine = QStringLiteral("Canceling window animation step 3");

} // namespace

QZShapeWindow::QZShapeWindow(const QRectF& contentRect) : Window(contentRect)
{
    makeBorderlessClearWindow(*this, contentRect, true);
}

QZShapeWindowController* QZShapeWindow::controller() const
{
    // The raw pointer is returned only while the weak reference is alive, so a destroyed
    // controller reads as null.
    return m_controller ? m_controllerPointer : nullptr;
}

void QZShapeWindow::setController(QZShapeWindowController* controller)
{
    m_controller = controller;
    m_controllerPointer = controller;
}

double QZShapeWindow::zoomDuration(const QRectF& target)
{
    // Example: a 300 by 400 target has a 500-point diagonal, giving about 0.11 s.
    return std::sqrt(target.width() * target.width() + target.height() * target.height()) / 4500.0;
}

void QZShapeWindow::animateWindowToTargetFrame(const QRectF& target, double duration, const TimingFunction& timing,
                                               View* clipView, const QRectF& clipEndFrame, std::function<void()> completion)
{
    // Guards against the clip view being destroyed before the animation block uses it.
    const QPointer<View> clip(clipView);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(duration);
            context.setTimingFunction(timing);
            animator().setFrame(target);
            animator().setAlphaValue(1.0);
            if (clip)
                platform::animator(*clip).setFrame(clipEndFrame);
        },
        std::move(completion));
}

void QZShapeWindow::showWindowUsingZoominFromFrame(const QRectF& from, const QRectF& target)
{
    const double duration = zoomDuration(target);
    // Start invisible at the anchor frame; the animation brings alpha up to 1.
    setAlphaValue(0.0);
    setFrame(from, true);
    View* client = clientView();
    View* clip = nullptr;
    QRectF clientFrame;
    if (client) {
        clientFrame = client->frame();
        client->removeFromSuperview();
        // The client keeps its size at the clip's origin and does not resize, so the growing clip
        // reveals it instead of stretching it.
        client->setFrame(QRectF(0, 0, clientFrame.width(), clientFrame.height()));
        client->setAutoresizingMask(ViewNotSizable);
        // The clip starts with zero size at the client's origin and is animated to the client's
        // frame.
        clip = new View(QRectF(clientFrame.x(), clientFrame.y(), 0, 0));
        clip->addSubview(client);
        if (contentView())
            contentView()->addSubview(clip);
    }
    makeKeyAndOrderFront();

    const QZShapeWindowController* owner = controller();
    const WeakPtr<Responder> alive(this);
    // Without a controller, or for any anchor mode other than 1, the window zooms in one step.
    if (!owner || owner->anchorMode() != 1) {
        animateWindowToTargetFrame(target, duration, TimingFunction(0.2, 0.8, 0.5, 0.95), clip, clientFrame, [alive] {
            if (auto* window = static_cast<QZShapeWindow*>(alive.get()))
                window->finalizeWindowRevealAnimation();
        });
        return;
    }
    // Anchor mode 1 first grows a strip beside the client for a fifth of the duration. For
    // QZMinXEdge with target (100,100,400,300) and client (20,10,360,280), the strip is
    // (480,100,20,300) and the clip stays zero wide.
    const QRectF t = target, c = clientFrame;
    QRectF strip = t, stripClip = c;
    switch (anchorEdge()) {
    case QZMinXEdge:
        strip = QRectF(t.x() + c.x() + c.width(), t.y(), t.width() - c.width() - c.x(), t.height());
        stripClip = QRectF(c.x(), c.y(), 0, c.height());
        break;
    case QZMinYEdge:
        strip = QRectF(t.x(), t.y() + c.y() + c.height(), t.width(), t.height() - c.height() - c.y());
        stripClip = QRectF(c.x(), c.y(), c.width(), 0);
        break;
    case QZMaxXEdge:
        strip = QRectF(t.x(), t.y(), c.x(), t.height());
        stripClip = QRectF(c.x(), c.y(), 0, c.height());
        break;
    case QZMaxYEdge:
        strip = QRectF(t.x(), t.y(), t.width(), c.y());
        stripClip = QRectF(c.x(), c.y(), c.width(), 0);
        break;
    default: break;
    }
    const QPointer<View> clipHold(clip);
    animateWindowToTargetFrame(strip, duration / 5, TimingFunction::easeIn(), clip, stripClip, [alive, clipHold, target, c, duration] {
        auto* window = static_cast<QZShapeWindow*>(alive.get());
        if (!window)
            return;
        // A hide that started during the first stage cancels the second.
        if (window->windowHasBeenHidden()) {
            logLine(kCancelingLine);
            return;
        }
        window->animateWindowToTargetFrame(target, duration, TimingFunction::easeOut(), clipHold.data(), c, [alive] {
            if (auto* shown = static_cast<QZShapeWindow*>(alive.get()))
                shown->finalizeWindowRevealAnimation();
        });
    });
}

void QZShapeWindow::finalizeWindowRevealAnimation()
{
    // A hidden window gets no key view loop and is not marked complete.
    if (m_windowHasBeenHidden) {
        logLine(kCancelingLine);
        return;
    }
    recalculateKeyViewLoop();
    // Moves key focus to the first view in the rebuilt loop.
    selectNextKeyView();
    m_orderFrontAnimationComplete = true;
    if (View* client = clientView())
        client->setNeedsDisplay();
}

void QZShapeWindow::showWindowUsingFadeInWithTargetFrame(const QRectF& target)
{
    // The client is put back into the content view if a zoom reveal left it inside a clip view.
    if (View* client = clientView(); client && contentView() && client->superview() != contentView())
        contentView()->addSubview(client);
    setAlphaValue(0.0);
    setFrame(target, true);
    makeKeyAndOrderFront();
    const WeakPtr<Responder> alive(this);
    AnimationContext::runAnimationGroup(
        [this](AnimationContext& context) {
            context.setDuration(0.35);
            context.setTimingFunction(TimingFunction::easeOut());
            animator().setAlphaValue(1.0);
        },
        [alive] {
            auto* window = static_cast<QZShapeWindow*>(alive.get());
            if (!window)
                return;
            // The client's layer backing is dropped only if the window was not hidden during the
            // fade.
            if (View* client = window->clientView(); client && !window->m_windowHasBeenHidden)
                client->setWantsLayer(false);
            window->finalizeWindowRevealAnimation();
        });
}

void QZShapeWindow::hideWindowUsingZoomoutToFrame(const QRectF& frame)
{
    // Only the window frame and alpha animate; the client is hidden at once.
    if (View* client = clientView())
        client->setHidden(true);
    hide(0.1, frame);
}

void QZShapeWindow::hideWindowUsingFadeOut()
{
    hide(0.15, std::nullopt);
}

void QZShapeWindow::hide(double duration, const std::optional<QRectF>& frame)
{
    // Set before animating so any reveal completion still pending skips its work.
    m_windowHasBeenHidden = true;
    const WeakPtr<Responder> alive(this);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(duration);
            context.setTimingFunction(TimingFunction::easeIn());
            if (frame)
                animator().setFrame(*frame);
            animator().setAlphaValue(0.0);
        },
        [alive] {
            if (auto* window = static_cast<QZShapeWindow*>(alive.get()))
                window->didFinishHiding();
        });
}

void QZShapeWindow::didFinishHiding()
{
    // Delegates that do not derive from QZShapeWindowDelegate are not told.
    if (auto* receiver = dynamic_cast<QZShapeWindowDelegate*>(delegate()))
        receiver->shapeWindowDidFinishCloseAnimation(*this);
}

// Content view ---------------------------------------------------------------------------------

QZShapeWindowController* QZShapeWindowContentView::controller() const
{
    return m_controller ? m_controllerPointer : nullptr;
}

void QZShapeWindowContentView::setController(QZShapeWindowController* controller)
{
    m_controller = controller;
    m_controllerPointer = controller;
    // The outline depends on the controller, so the shadow is rebuilt.
    updateWindowShadow();
}

QRectF QZShapeWindowContentView::anchorFrame() const
{
    const QZShapeWindowController* owner = controller();
    if (!owner || !window())
        return {};
    // Converts screen to window coordinates, then window to this view's.
    return convertRectFromView(window()->convertRectFromScreen(owner->anchorScreenFrame()), nullptr);
}

std::optional<BezierPath> QZShapeWindowContentView::shapePathWithBounds(const QRectF& bounds) const
{
    const QZShapeWindowController* owner = controller();
    if (!owner)
        return std::nullopt;
    const auto* shapeWindow = dynamic_cast<const QZShapeWindow*>(window());
    QZShapeOutline outline;
    outline.anchor = anchorFrame();
    // Outside a shape window the edge defaults to QZMinYEdge.
    outline.edge = shapeWindow ? shapeWindow->anchorEdge() : QZMinYEdge;
    outline.mode = owner->anchorMode();
    outline.roundAnchorRadius = owner->roundAnchorRadius();
    outline.drawsRoundAnchorBorder = owner->drawsRoundAnchorBorder();
    return outline.pathWithBounds(bounds);
}

void QZShapeWindowContentView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    updateWindowShadow();
    const std::optional<BezierPath> path = shapePath();
    // shapePathWithBounds gives a path only when a controller exists, so owner is set below.
    if (!path)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    path->fill(painter, QZColors::shapeWindowBackgroundColor());
    QZShapeWindowController* owner = controller();
    View* topView = nullptr;
    Color color;
    // The tint is drawn only when the controller supplies both a top view and a colour.
    if (owner->wantsBackgroundViewColorizationWithTopView(topView, color) && topView && color)
        drawBackgroundColorizationWithTopView(painter, *topView, color, *path);
    if ((owner = controller()))
        owner->drawExtraContentViewBackgroundAtRect(painter, dirtyRect, *path);
}

void QZShapeWindowContentView::drawBackgroundColorizationWithTopView(QPainter& painter, View& topView, const Color& color,
                                                                     const BezierPath& shapePath)
{
    const auto* shapeWindow = dynamic_cast<const QZShapeWindow*>(window());
    View* background = shapeWindow ? shapeWindow->backgroundView() : this;
    if (!background)
        return;
    const QRectF g = background->bounds();
    const QRectF t = background->convertRectFromView(topView.bounds(), &topView);
    painter.save();
    shapePath.addClip(painter);
    // Fills from the top view's top edge to the background's bottom across its full width, clipped
    // to the outline: background (0,0,200,300) and top at y 40 give (0,40,200,260).
    painter.fillRect(QRectF(g.x(), t.y(), g.width(), g.y() + g.height() - t.y()), color.toQColor());
    painter.restore();
}

Image QZShapeWindowContentView::shapeMaskImageWithSize(QSizeF size) const
{
    const std::optional<BezierPath> path = shapePathWithBounds(QRectF(QPointF(0, 0), size));
    // The mask is drawn at scale 1 from an outline placed at the origin.
    return Image::drawn(size, 1.0, [&](QPainter& painter) {
        if (path) {
            painter.setRenderHint(QPainter::Antialiasing);
            path->fill(painter, Color::white());
        }
    });
}

void QZShapeWindowContentView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The outline depends on the bounds, so each resize refreshes the shadow.
    updateWindowShadow();
}

// The window casts its shadow from the outline rather than from its whole frame.
void QZShapeWindowContentView::updateWindowShadow()
{
    // Only the window's own content view sets its shadow.
    if (!window() || window()->contentView() != this)
        return;
    const std::optional<BezierPath> path = shapePath();
    const QPainterPath outline = path ? path->toPainterPath() : QPainterPath();
    // Compared first so an unchanged outline does not reset the shadow.
    if (outline != window()->shadowPath())
        window()->setShadowPath(outline);
}

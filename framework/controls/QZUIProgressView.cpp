/*
 * Draws a round progress indicator into a layer that the view owns and acts as delegate for, and
 * redraws the view and the layer whenever the progress, the inactive flag or the mode changes. The
 * progress is registered as an animatable property, so a QZValueAnimation built by
 * setProgress(progress, true) sets it frame by frame, and this view, as that animation's delegate,
 * is told when it ends. In indeterminate mode each end starts another step of kIndeterminateStep,
 * so the arcs keep turning until they are stopped. m_progressAnimation holds the current
 * animation. Drawing uses a geometry derived from the layer's bounds to paint either a filled
 * sector or the turning arcs.
 */
#include "framework/controls/QZUIProgressView.h"
#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/QZColors.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

const QString kProgressKey = QStringLiteral("progress");

double foldBelow270(double angle)
{
    return angle > 270.0 ? angle - 360.0 : angle;
}

} // namespace

// Because the view is its own layer's delegate, the platform calls drawLayer to paint it.
// Registering the progress under kProgressKey lets a QZValueAnimation driving that key reach
// setProgress at every frame.
QZUIProgressView::QZUIProgressView(const QRectF& frame) : View(frame)
{
    LayerRef layer = Layer::make();
    layer->setDelegate(this);
    layer->setAnchorPoint(QPointF(0, 0));
    layer->setNeedsDisplayOnBoundsChange(true);
    setLayer(layer); // before wantsLayer: the view hosts this layer
    setWantsLayer(true);
    registerAnimatableProperty(kProgressKey, [this] { return m_progress; }, [this](double value) { setProgress(value); });
    layer->setNeedsDisplay();
}

QZUIProgressView::~QZUIProgressView()
{
    // Stopping first removes this view as the running animation's delegate, so animationDidEnd
    // cannot be called once the view is gone.
    stopAnimation();
    if (layer())
        layer()->setDelegate(nullptr);
}

void QZUIProgressView::redraw()
{
    setNeedsDisplay();
    if (layer())
        layer()->setNeedsDisplay();
}

void QZUIProgressView::setProgress(double progress)
{
    // There is no clamping: any value of 1 or more draws the full ring, and 0 or less draws the
    // thinnest sector unless the view is inactive.
    if (progress == m_progress)
        return;
    m_progress = progress;
    redraw();
}

void QZUIProgressView::setInactive(bool inactive)
{
    if (inactive == m_inactive)
        return;
    m_inactive = inactive;
    redraw();
}

void QZUIProgressView::setIndeterminate(bool indeterminate, bool start)
{
    // Becoming indeterminate with start set begins the stepping. Any other change, including
    // leaving indeterminate mode, stops the animation and resets the progress to 0.
    if (indeterminate == m_indeterminate)
        return;
    m_indeterminate = indeterminate;
    if (indeterminate && start) {
        startAnimation();
        return;
    }
    stopAnimation();
    setProgress(0.0);
}

void QZUIProgressView::setProgress(double progress, bool animated)
{
    stopAnimation();
    if (!animated) {
        setProgress(progress);
        return;
    }
    // While indeterminate, each step lasts a second; otherwise a move takes a quarter second. No
    // rounding is applied, because progress is fractional.
    const double duration = m_indeterminate ? kIndeterminateStepDuration : kDeterminateDuration;
    m_progressAnimation = QZValueAnimation::makeWithValues(duration, 2, QZAnimatedObject(this), kProgressKey, m_progress,
                                                           progress, false);
    m_progressAnimation->setDelegate(this);
    m_progressAnimation->startAnimation();
}

void QZUIProgressView::startAnimation()
{
    // A running animation, determinate or not, is left alone. If the view is indeterminate, its
    // end still starts the first step through animationDidEnd.
    if (m_progressAnimation)
        return;
    m_progress = 0.0; // without redrawing: the first step draws
    startNextIndeterminateStep();
}

void QZUIProgressView::startNextIndeterminateStep()
{
    // Eight steps of 0.125 make one turn. After the step that reaches 1.0, the progress wraps to
    // 0, which draws the same arcs because every angle is taken modulo 360, and the next step goes
    // from 0 to 0.125.
    if (m_progress >= 1.0)
        m_progress = 0.0;
    setProgress(m_progress + kIndeterminateStep, true);
}

void QZUIProgressView::stopAnimation()
{
    if (!m_progressAnimation)
        return;
    // Moving the animation out first makes isAnimating false at once, and the local copy keeps the
    // animation alive while it stops. Clearing its delegate keeps its end from reaching
    // animationDidEnd and starting another step.
    const std::shared_ptr<QZValueAnimation> animation = std::move(m_progressAnimation);
    animation->setDelegate(nullptr);
    animation->stopAnimation();
}

void QZUIProgressView::animationDidEnd(TimedAnimation& animation)
{
    // Only the current animation clears the pointer, so an older one that ends cannot drop a newer
    // one.
    if (&animation == m_progressAnimation.get())
        m_progressAnimation.reset();
    if (m_indeterminate)
        startNextIndeterminateStep();
}

Color QZUIProgressView::lineColor() const
{
    return m_darkBackground ? QZColors::lightBlueColor() : QZColors::blueColor();
}

QZUIProgressGeometry QZUIProgressView::geometryForRect(const QRectF& bounds)
{
    // For example, a 100-point square less 10 on each side gives an 80-point outer square: radius
    // 40, innerOffset trunc(80 / 5) = 16, so the ring is 16 thick, the inner square is 48 wide and
    // the stroke is 2. The offset stops growing at 40 once the outer square reaches 200, and small
    // rings get a 1-point inset and stroke.
    const double inset = bounds.width() > 30.0 && bounds.height() > 30.0 ? 10.0 : 1.0;
    QZUIProgressGeometry g;
    g.outer = QZCenteredSquareInRect(bounds.adjusted(inset, inset, -inset, -inset));
    g.radius = g.outer.width() / 2.0;
    g.innerOffset = std::min(40.0, std::trunc(g.outer.width() / 5.0));
    g.inner = g.outer.adjusted(g.innerOffset, g.innerOffset, -g.innerOffset, -g.innerOffset);
    g.strokeWidth = g.outer.width() < 30.0 ? 1.0 : 2.0;
    return g;
}

void QZUIProgressView::drawLayer(Layer& layer, QPainter& context)
{
    // Saving and restoring keeps the antialiasing hint set while drawing from outlasting this
    // layer's draw.
    context.save();
    drawProgressInRect(context, layer.bounds());
    context.restore();
}

std::optional<ActionRef> QZUIProgressView::actionForLayer(Layer&, const QString& key)
{
    if (key == QLatin1String("contents"))
        return ActionRef(); // redraws replace the contents without a fade
    return std::nullopt;
}

bool QZUIProgressView::shouldInheritContentsScale(Layer&, double)
{
    return true;
}

void QZUIProgressView::drawProgressInRect(QPainter& painter, const QRectF& rect) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QZUIProgressGeometry g = geometryForRect(rect);
    if (m_indeterminate)
        drawIndeterminateProgress(painter, g);
    else
        drawDiscreteProgress(painter, g);
}

void QZUIProgressView::drawPath(QPainter& painter, BezierPath& path, double strokeWidth, const Color& stroke,
                                const Color& fill) const
{
    // An invalid Color means no fill, which is why the indeterminate open arcs pass Color() and
    // are only stroked.
    if (fill)
        path.fill(painter, fill);
    path.setLineWidth(strokeWidth);
    path.stroke(painter, stroke);
}

void QZUIProgressView::drawDiscreteProgress(QPainter& painter, const QZUIProgressGeometry& g) const
{
    const Color line = lineColor();
    const Color fill = line.withAlpha(0.1);
    const QPointF c = g.outer.center();
    const double R = g.radius, r = R - g.innerOffset;
    BezierPath path;
    // At full progress, the two ovals filled with the even-odd rule fill only the ring between
    // them.
    if (m_progress >= 1.0) {
        path.appendOvalInRect(g.outer);
        path.appendOvalInRect(g.inner);
        path.setWindingRule(BezierPath::WindingRule::EvenOdd);
        drawPath(painter, path, g.strokeWidth, line, fill);
        return;
    }
    if (m_progress <= 0.0 && m_inactive)
        return;
    // An active view at 0 still shows a 1.8-degree sliver (0.005 of a turn). Angles are y-up
    // degrees, with 90 at twelve o'clock. For example, p = 0.25 gives end 0 (three o'clock), and
    // the inner point c + r·(sin 90°, cos 90°) = c + (r, 0) lies at that same angle before the
    // inner arc runs back to 90.
    const double p = std::max(0.005, m_progress);
    const double end = 90.0 - 360.0 * p;
    path.moveTo(QPointF(g.outer.x() + R, g.outer.y() + g.outer.height()));
    path.appendArc(c, R, 90.0, end, true);
    path.lineTo(c + r * QPointF(std::sin(2 * M_PI * p), std::cos(2 * M_PI * p)));
    path.appendArc(c, r, end, 90.0, false);
    path.closePath();
    drawPath(painter, path, g.strokeWidth, line, fill);
}

void QZUIProgressView::drawIndeterminateProgress(QPainter& painter, const QZUIProgressGeometry& g) const
{
    const Color line = lineColor();
    const QPointF c = g.outer.center();
    const double R = g.radius, r = R - g.innerOffset, p = m_progress;
    // There are two 36-degree arcs: the outer one spans w to W and its angles fall as the progress
    // grows, while the inner one spans u to v and its angles rise, so they turn in opposite
    // directions and meet at p = 0.25 and 0.75.
    const double w = std::fmod(360.0 * (1.0 - p) + 72.0, 360.0);
    const double W = std::fmod(360.0 * (1.0 - p) + 108.0, 360.0);
    const double u = std::fmod(360.0 * p - 108.0, 360.0);
    const double v = std::fmod(360.0 * p - 72.0, 360.0);
    BezierPath outer;
    outer.appendArc(c, R, w, W, true);
    // Folding maps angles above 270 to below 0 so that fmod's negative results compare with
    // positive ones. At p = 0.25, w = 342 folds to -18 and u is -18, so the arcs are joined into
    // one filled band; when they are farther apart, they are stroked separately without fill.
    if (std::abs(foldBelow270(w) - foldBelow270(u)) < 45.0) {
        outer.appendArc(c, r, v, u, false);
        outer.closePath();
        drawPath(painter, outer, g.strokeWidth, line, line.withAlpha(0.1));
        return;
    }
    BezierPath inner;
    inner.appendArc(c, r, u, v, true);
    drawPath(painter, outer, g.strokeWidth, line, Color());
    drawPath(painter, inner, g.strokeWidth, line, Color());
}

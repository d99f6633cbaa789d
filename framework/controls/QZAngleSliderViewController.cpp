/*
 * Controls an angle slider drawn in layers. The root layer, whose delegate is this controller,
 * strokes a ring. An indicator sublayer shows an image rotated by the angle, and a knob marker
 * sits on the ring at the angle and is hidden when editing is off. The angle is in degrees; at 0
 * the knob is at the circle's centre plus half its height in y, and at 90 at the centre plus half
 * its width in x. One binding observes a model key path: setAngle wraps the value and writes it
 * back, while values from the model are stored unwrapped through storeAngle.
 */
#include "framework/controls/QZAngleSliderViewController.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/LayerAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/FocusRing.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

using namespace platform;

// Used as the observation context, so observeValueForKeyPath can tell this controller's
// notifications apart; only its address matters.
const char kQZAngleSliderViewObservedObjectChangeContext[] = "kQZAngleSliderViewObservedObjectChangeContext";

namespace {

// The knob's diameter without the marker margin.
constexpr double kKnobSide = 10.0;
// The gap between the ring and the indicator image's area.
constexpr double kIndicatorInset = 4.0;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Numbers only: a bound value of another kind (none, a marker, a text) is no angle.
std::optional<double> numberFrom(const QVariant& value)
{
    // Bool is not listed, so true is not read as an angle of 1; text and empty values are rejected
    // as well.
    switch (value.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: {
        const double number = value.toDouble();
        // NaN and infinities are rejected too, so they never reach the angle.
        if (std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// Knob -----------------------------------------------------------------------------------------

QZAngleSliderKnobMarker::QZAngleSliderKnobMarker(QZAngleSliderViewController* slider, Layer* parentLayer,
                                                 double zPosition)
    : QZMarker(nullptr, parentLayer, zPosition), m_slider(slider)
{
}

QSizeF QZAngleSliderKnobMarker::sizeOfContent()
{
    // The margin on each side plus the 10-point knob.
    const double side = 2.0 * margin() + kKnobSide;
    return QSizeF(side, side);
}

void QZAngleSliderKnobMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    const QPointF centre = m_slider->knobFrameCenter();
    // Centres the knob on its point on the ring. Halves are truncated: a 17-wide content gives an
    // offset of 8.
    setLayerFrame(QRectF(centre.x() - std::trunc(contentSize.width() / 2.0),
                         centre.y() - std::trunc(contentSize.height() / 2.0), contentSize.width(),
                         contentSize.height()));
}

void QZAngleSliderKnobMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    const BezierPath oval = BezierPath::ovalInRect(rect.adjusted(m, m, -m, -m));
    // The focus ring is drawn only while the slider is first responder; save and restore keep its
    // painter state out of the marker drawing.
    if (m_slider->isFirstResponder()) {
        painter.save();
        drawFocusRing(painter, oval);
        painter.restore();
    }
    drawMarkerWithStrokePath(painter, &oval, oval, false, 6.0, 0.0);
}

// Controller -----------------------------------------------------------------------------------

QZAngleSliderViewController::QZAngleSliderViewController(View* view, const LayerRef&) : m_owner(view)
{
    // Setting up the layers is not animated.
    ScopedTransaction noAnimation(true);
    m_rootLayer = Layer::make();
    // Anchor 0,0 at position 0,0 makes the root layer's frame match the view's bounds.
    m_rootLayer->setAnchorPoint(QPointF(0, 0));
    m_rootLayer->setDelegate(this);
    m_rootLayer->setMasksToBounds(true);
    // The ring depends on the size, so it is redrawn whenever the bounds change.
    m_rootLayer->setNeedsDisplayOnBoundsChange(true);
    m_rootLayer->setPosition(QPointF(0, 0));
    if (m_owner)
        m_rootLayer->setBounds(QRectF(QPointF(0, 0), m_owner->bounds().size()));
    // The knob must exist before insideRect, because circleRect takes its inset from the knob's
    // size and uses 18 by 18 only without one.
    m_knobMarker = std::make_shared<QZAngleSliderKnobMarker>(this, m_rootLayer.get(), 1.0);
    m_indicatorLayer = Layer::make();
    const QRectF inside = insideRect();
    m_indicatorLayer->setBounds(QRectF(QPointF(0, 0), inside.size()));
    // Centred on the inside rectangle with a centre anchor, so the rotation set in updateKnob
    // turns the image about its middle.
    m_indicatorLayer->setAnchorPoint(QPointF(0.5, 0.5));
    m_indicatorLayer->setPosition(inside.center());
    // Not marked for display: it shows its image, and a display would draw over it.
    addSublayerAndUpdateContentsScale(*m_rootLayer, m_indicatorLayer);
    m_rootLayer->setNeedsDisplay();
}

QZAngleSliderViewController::~QZAngleSliderViewController()
{
    // Removes the observer so the bound object no longer calls into this controller after it is
    // destroyed.
    unbind(kAngleBinding);
    // Clearing the delegate stops the root layer from calling drawLayer or actionForLayer on a
    // destroyed controller.
    m_rootLayer->setDelegate(nullptr);
    m_indicatorLayer->removeFromSuperlayer();
    m_knobMarker->removeLayer();
}

QRectF QZAngleSliderViewController::bounds() const
{
    // Uses the view's bounds when hosted, otherwise the root layer's.
    return m_owner ? m_owner->bounds() : m_rootLayer->bounds();
}

QRectF QZAngleSliderViewController::circleRect() const
{
    const QSizeF knob = m_knobMarker ? m_knobMarker->sizeOfContent() : QSizeF(18, 18);
    // Insets the ring by half the knob so a knob on the ring stays inside the bounds. With an
    // 18-wide knob and 100 by 100 bounds the ring is 9,9,82,82 and insideRect is 13,13,74,74.
    const double dx = std::ceil(knob.width() / 2.0), dy = std::ceil(knob.height() / 2.0);
    return bounds().adjusted(dx, dy, -dx, -dy);
}

QRectF QZAngleSliderViewController::insideRect() const
{
    return circleRect().adjusted(kIndicatorInset, kIndicatorInset, -kIndicatorInset, -kIndicatorInset);
}

QPointF QZAngleSliderViewController::knobFrameCenter() const
{
    const QRectF circle = circleRect();
    const double a = radians(m_angle);
    // Sine for x and cosine for y: at 0 the knob is at (cx, cy + h/2), at 90 at (cx + w/2, cy).
    return QPointF(circle.center().x() + std::sin(a) * circle.width() / 2.0,
                   circle.center().y() + std::cos(a) * circle.height() / 2.0);
}

// Value ----------------------------------------------------------------------------------------

void QZAngleSliderViewController::setAngle(double angle)
{
    // Equality is checked before wrapping: 360 while at 0 passes, wraps back to 0 and is still
    // written to the model.
    if (angle == m_angle || !std::isfinite(angle))
        return;
    // fmod keeps the sign, so -30 stays -30 and becomes 330 below; 725 gives 5.
    double wrapped = std::fmod(angle, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    if (wrapped >= 360.0)
        wrapped = 0.0; // -1e-15 + 360 rounds up to 360
    m_angle = wrapped;
    if (m_observedObjectForContent)
        m_observedObjectForContent->setValueForKeyPath(m_angle, m_observedKeyPathForContent);
    updateKnob();
}

void QZAngleSliderViewController::storeAngle(double angle)
{
    // Values from the model are kept as they are: no wrapping and no write-back, which would
    // notify the model again.
    m_angle = angle;
    updateKnob();
}

void QZAngleSliderViewController::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    // Turning editing off ends any drag and clears the red tint, since the knob is hidden anyway.
    if (!editable) {
        m_draggingKnob = false;
        m_knobMarker->setTintColor(Color());
    }
    updateKnob();
}

void QZAngleSliderViewController::setIndicatorImage(const Image& image)
{
    m_indicatorImage = image;
    m_indicatorLayer->setContentsGravity(ContentsGravity::ResizeAspect);
    m_indicatorLayer->setContents(image);
}

void QZAngleSliderViewController::setIsFirstResponder(bool first)
{
    m_isFirstResponder = first;
    // Redraws the knob so that its focus ring follows the new state.
    m_knobMarker->setNeedsUpdate();
    m_knobMarker->setLayerNeedsDisplay();
}

void QZAngleSliderViewController::updateKnob()
{
    m_rootLayer->setNeedsDisplay();
    // The knob is placed on the ring only while editable, and hidden otherwise.
    if (m_editable)
        m_knobMarker->moveIntoPlaceWithAnimation(false);
    else
        m_knobMarker->hide();
    ScopedTransaction noAnimation(true);
    QTransform rotation;
    // Rotates by 360 minus the angle, which is the negative angle modulo a full turn: at 90 the
    // layer turns by 270 degrees.
    rotation.rotateRadians(radians(360.0 - m_angle));
    m_indicatorLayer->setTransform(rotation);
}

// The size argument is not used; bounds() already reports the new size, because the view resizes
// itself before calling this.
void QZAngleSliderViewController::setFrameSize(QSizeF)
{
    ScopedTransaction noAnimation(true);
    m_rootLayer->setBounds(QRectF(QPointF(0, 0), bounds().size()));
    const QRectF inside = insideRect();
    m_indicatorLayer->setBounds(QRectF(QPointF(0, 0), inside.size()));
    m_indicatorLayer->setPosition(inside.center());
}

// Binding --------------------------------------------------------------------------------------

void QZAngleSliderViewController::bind(const QString& binding, const ObjectRef& object, const QString& keyPath,
                                       const QVariantMap&)
{
    // Only the angle binding with an object is accepted; anything else is ignored.
    if (binding != kAngleBinding || !object)
        return;
    // Binding again first drops the previous observer.
    unbind(kAngleBinding);
    object->addObserver(this, keyPath, ObservingOptionNew, kQZAngleSliderViewObservedObjectChangeContext);
    m_observedObjectForContent = object;
    m_observedKeyPathForContent = keyPath;
    // A value that is no number leaves the angle as it is and only refreshes the knob.
    if (const auto value = numberFrom(object->valueForKey(keyPath)))
        storeAngle(*value); // the model's value as it is, unwrapped
    else
        updateKnob();
}

void QZAngleSliderViewController::unbind(const QString& binding)
{
    if (binding != kAngleBinding || !m_observedObjectForContent)
        return;
    m_observedObjectForContent->removeObserver(this, m_observedKeyPathForContent,
                                               kQZAngleSliderViewObservedObjectChangeContext);
    m_observedObjectForContent.reset();
    m_observedKeyPathForContent.clear();
}

QVariantMap QZAngleSliderViewController::infoForBinding(const QString& binding) const
{
    if (binding != kAngleBinding || !m_observedObjectForContent)
        return {};
    // Reports the bound key path and object; an empty map means the angle binding is not bound.
    return {{ObservedKeyPathKey, m_observedKeyPathForContent},
            {ObservedObjectKey, QVariant::fromValue(m_observedObjectForContent)}};
}

void QZAngleSliderViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&,
                                                         const void* context)
{
    // Notifications with another context, or arriving after unbinding, are ignored.
    if (context != kQZAngleSliderViewObservedObjectChangeContext || !m_observedObjectForContent)
        return;
    // A change to a value that is no number is ignored and the current angle kept.
    if (const auto value = numberFrom(m_observedObjectForContent->valueForKey(m_observedKeyPathForContent)))
        storeAngle(*value);
}

// Drawing --------------------------------------------------------------------------------------

void QZAngleSliderViewController::drawBackgroundInRect(QPainter& painter, const QRectF&)
{
    // When not editable, the ring is lighter and thinner.
    const Color colour = m_editable ? Color::calibratedWhite(0.3, 0.5) : Color::calibratedWhite(0.5, 0.5);
    BezierPath ring = BezierPath::ovalInRect(circleRect());
    ring.setLineWidth(m_editable ? 2.0 : 1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    ring.stroke(painter, colour);
}

void QZAngleSliderViewController::drawLayer(Layer& layer, QPainter& context)
{
    // Only the root layer is drawn here; the indicator layer just shows its image contents.
    if (&layer != m_rootLayer.get())
        return;
    context.save();
    drawBackgroundInRect(context, layer.bounds());
    context.restore();
}

std::optional<ActionRef> QZAngleSliderViewController::actionForLayer(Layer& layer, const QString& key)
{
    // An empty action for the root layer's contents, so a redraw is not animated; nullopt leaves
    // every other key to the default lookup.
    if (&layer == m_rootLayer.get() && key == QStringLiteral("contents"))
        return ActionRef();
    return std::nullopt;
}

// Responder and mouse --------------------------------------------------------------------------

bool QZAngleSliderViewController::becomeFirstResponder()
{
    setIsFirstResponder(true);
    return true;
}

bool QZAngleSliderViewController::resignFirstResponder()
{
    setIsFirstResponder(false);
    return true;
}

QPointF QZAngleSliderViewController::pointFromEvent(const Event& event) const
{
    // Converts from window coordinates to the view's; without an owner the window point is used as
    // it is.
    return m_owner ? m_owner->convertPointFromView(event.locationInWindow(), nullptr) : event.locationInWindow();
}

void QZAngleSliderViewController::mouseDown(const Event& event)
{
    if (!m_editable)
        return;
    const QRectF circle = circleRect();
    const QPointF p = pointFromEvent(event);
    const double distance = QZPointDistance(p, QZRectCenter(circle));
    // A drag starts only for a press near the ring, within kGrabDistance of the radius in either
    // direction; a click at the centre grabs nothing. The press does not move the angle, only a
    // later drag does.
    if (std::abs(distance - circle.width() / 2.0) < kGrabDistance) {
        m_draggingKnob = true;
        m_knobMarker->setTintColor(QZColors::redColor());
        m_knobMarker->setNeedsUpdate();
        m_knobMarker->setLayerNeedsDisplay();
    }
}

void QZAngleSliderViewController::mouseDragged(const Event& event)
{
    if (m_editable && m_draggingKnob)
        dragToPoint(pointFromEvent(event));
}

void QZAngleSliderViewController::dragToPoint(QPointF p)
{
    const QPointF c = circleRect().center();
    const double d = QZPointDistance(p, c);
    // Also returns when the distance is NaN.
    if (!(d > 0.0))
        return; // the centre has no direction
    // The asin of dy over d lies between -90 and 90, so 90 minus it gives 0 at +y and 90 on the x
    // axis, matching knobFrameCenter. The clamp keeps rounding from going past ±1.
    double angle = 90.0 - std::asin(std::clamp((p.y() - c.y()) / d, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    if (p.x() - c.x() < 0.0)
        angle = 360.0 - angle;
    setAngle(angle);
}

void QZAngleSliderViewController::mouseUp(const Event&)
{
    // Releasing the mouse ends a drag in the same way as leaving.
    if (m_editable)
        respondToMouseExit();
}

void QZAngleSliderViewController::respondToMouseExit()
{
    // Only an ongoing drag has a tint to clear.
    if (!m_draggingKnob)
        return;
    m_knobMarker->setTintColor(Color());
    m_knobMarker->setNeedsUpdate();
    m_knobMarker->setLayerNeedsDisplay();
    m_draggingKnob = false;
}

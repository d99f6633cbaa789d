/*
 * Draws the current-location marker and a ring that pulses around it. The marker follows the
 * signalQuality preference: above 0.5 it is filled, otherwise outlined, and its blue is blended
 * toward gray as quality drops; a preference observation asks for a redraw on each change.
 * setCurrentLocation keeps the previous coordinate, and updateWithMap projects both onto the map
 * and moves a visible ring with the marker. pulseWithColor and bumpPulseWithColor run chains of
 * animation transactions, each step started from the previous step's completion block and holding
 * the beacon only weakly.
 */
#include "framework/map/QZMapCurrentLocationBeacon.h"

#include "framework/drawing/QZColors.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "platform/graphics/Transaction.h"

using platform::Color;
using platform::TimingFunction;
using platform::Transaction;

namespace {

// Quality above this draws a filled marker; at or below it, only an outline.
constexpr double kFilledQualityThreshold = 0.5;
// Expansion grows the ring to 3.5 times its drawn size, then the fade grows it to 4.8 times while
// its opacity goes to zero.
constexpr double kExpandScale = 3.5;
constexpr double kExpandDuration = 0.75;
constexpr double kFadeScale = 4.8;
constexpr double kFadeDuration = 0.39;
// A bump grows the ring to 2.4 times with ease-out and returns it to full size with ease-in.
constexpr double kBumpScale = 2.4;
constexpr double kBumpGrowDuration = 0.5;
constexpr double kBumpShrinkDuration = 0.2;

// Opens a transaction whose animations use these settings and whose completion runs the next step;
// the caller sets the layer properties and commits.
void beginPulseStep(double duration, const TimingFunction& timing, std::function<void()> completion)
{
    Transaction::begin();
    Transaction::setAnimationDuration(duration);
    Transaction::setAnimationTimingFunction(timing);
    Transaction::setCompletionBlock(std::move(completion));
}

// Scales the pulse while its outline stays as wide on screen.
void scalePulse(platform::ShapeLayer& pulse, double scale)
{
    pulse.setTransform(QZMapScaleTransform(scale));
    // Example: at scale 4.8 the width is kPulseLineWidth / 4.8, which the transform multiplies
    // back to kPulseLineWidth.
    pulse.setLineWidth(QZMapCurrentLocationBeacon::kPulseLineWidth / scale);
}

} // namespace

QZMapCurrentLocationBeacon::QZMapCurrentLocationBeacon(std::shared_ptr<QZMapPreferences> preferences,
                                                       platform::Layer* parentLayer)
    : QZMapDirectionMarker(nullptr, nullptr, preferences, parentLayer, kZPosition),
      m_pulseLayer(platform::ShapeLayer::make())
{
    {
        // Setup runs with animation turned off so the new layer's bounds, anchor and hiding take
        // effect at once.
        platform::ScopedTransaction noAnimation(true);
        m_pulseLayer->setBounds(QRectF(0.0, 0.0, kContentSide, kContentSide));
        m_pulseLayer->setAnchorPoint(QPointF(0.5, 0.5));
        // One step below the marker, so the ring is drawn behind it.
        m_pulseLayer->setZPosition(kZPosition - 1.0);
        m_pulseLayer->setHidden(true);
        setupPulseShape();
        if (parentLayer)
            parentLayer->addSublayer(m_pulseLayer);
    }
    // Without preferences there is no observation, and signalQuality falls back to 1.0, the
    // full-quality look.
    if (preferences)
        m_signalQualityObservation = preferences->observe(QStringLiteral("signalQuality"), platform::ObservingOptionNew,
                                                          [this](const platform::KeyValueChange&) { setLayerNeedsDisplay(); });
}

QZMapCurrentLocationBeacon::~QZMapCurrentLocationBeacon()
{
    // The observation is dropped first because its callback captures this.
    m_signalQualityObservation.reset();
    m_pulseLayer->removeFromSuperlayer();
}

std::weak_ptr<QZMapCurrentLocationBeacon> QZMapCurrentLocationBeacon::weakBeacon()
{
    // Requires the beacon to be owned by a shared_ptr; both pulse chains rely on this weak handle.
    return std::static_pointer_cast<QZMapCurrentLocationBeacon>(shared_from_this());
}

double QZMapCurrentLocationBeacon::signalQuality() const
{
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    return preferences ? preferences->signalQuality() : 1.0;
}

QSizeF QZMapCurrentLocationBeacon::sizeOfContent()
{
    return coordinate() ? QSizeF(kContentSide, kContentSide) : QSizeF(0.0, 0.0);
}

void QZMapCurrentLocationBeacon::markerDrawDiameter(double* diameter, double* arrowLength, bool* fill,
                                                    bool* stroke) const
{
    const bool filled = signalQuality() > kFilledQualityThreshold;
    if (diameter)
        *diameter = 20.0;
    if (arrowLength)
        *arrowLength = 13.0;
    if (fill)
        *fill = filled;
    if (stroke)
        *stroke = !filled;
}

Color QZMapCurrentLocationBeacon::bubbleContentColor() const
{
    const double quality = signalQuality();
    const Color blue = QZColors::blueColor();
    // Example: quality 0.25 blends with weight 0.75 toward gray40; quality 1.0 or more returns
    // plain blue.
    return quality < 1.0 ? blue.blended(1.0 - quality, QZColors::gray40()) : blue;
}

void QZMapCurrentLocationBeacon::setCurrentLocation(const QZMapCoordinate& coordinate)
{
    // The previous coordinate is replaced only when a current one exists, so the first fix leaves
    // it unset.
    if (this->coordinate())
        setPreviousCoordinate(this->coordinate());
    setCoordinate(coordinate.copy());
    setNeedsUpdate();
}

void QZMapCurrentLocationBeacon::updateWithMap(const QZMap& map)
{
    if (!coordinate())
        return;
    // Device points are recomputed on every update, so they follow the map's current view.
    coordinate()->setMapPoint(map.devicePointForCoordinate(*coordinate()));
    if (previousCoordinate())
        previousCoordinate()->setMapPoint(map.devicePointForCoordinate(*previousCoordinate()));
    moveIntoPlaceWithAnimation(false);
    if (!m_pulseLayer->isHidden()) {
        platform::ScopedTransaction noAnimation(true);
        // Only a visible ring is moved, without animation, so it keeps to the marker's frame while
        // the map moves.
        m_pulseLayer->setPosition(layerFrame().topLeft());
    }
}

void QZMapCurrentLocationBeacon::setupPulseShape()
{
    // Centres the circle in the content square: with side S and diameter D it starts at (S - D) /
    // 2 on both axes.
    const double offset = kContentSide / 2.0 - kPulseDiameter / 2.0;
    m_pulseLayer->setPath(platform::BezierPath::ovalInRect(QRectF(offset, offset, kPulseDiameter, kPulseDiameter)));
}

void QZMapCurrentLocationBeacon::pulseWithColor(const Color& color)
{
    // A running pulse ignores new requests until endPulse clears the flag.
    if (m_pulseInProgress)
        return;
    m_pulseInProgress = true;
    expandPulseWithColor(color);
}

void QZMapCurrentLocationBeacon::showPulse(const Color& color, double scale)
{
    m_pulseLayer->setPosition(layerFrame().topLeft());
    m_pulseLayer->setHidden(false);
    // The fill is the colour at 30% alpha; the outline is fully opaque.
    m_pulseLayer->setFillColor(color.withAlpha(0.3));
    m_pulseLayer->setStrokeColor(color.withAlpha(1.0));
    m_pulseLayer->setOpacity(1.0);
    scalePulse(*m_pulseLayer, scale);
}

void QZMapCurrentLocationBeacon::endPulse()
{
    // Opacity and scale are reset so the next showPulse starts from a plain ring.
    m_pulseLayer->setHidden(true);
    m_pulseLayer->setOpacity(1.0);
    scalePulse(*m_pulseLayer, 1.0);
    m_pulseInProgress = false;
}

void QZMapCurrentLocationBeacon::expandPulseWithColor(const Color& color)
{
    // Four steps, each begun when the one before has finished; a beacon gone stops the chain.
    const std::weak_ptr<QZMapCurrentLocationBeacon> weak = weakBeacon();
    const auto finish = [weak] {
        if (const auto beacon = weak.lock()) {
            platform::ScopedTransaction noAnimation(true);
            beacon->endPulse();
        }
    };
    const auto fade = [weak, finish] {
        // A weak capture lets a beacon destroyed during the animation end the chain without
        // touching freed memory.
        if (const auto beacon = weak.lock()) {
            beginPulseStep(kFadeDuration, TimingFunction::linear(), finish);
            scalePulse(*beacon->m_pulseLayer, kFadeScale);
            beacon->m_pulseLayer->setOpacity(0.0);
            Transaction::commit();
        }
    };
    const auto expand = [weak, fade] {
        if (const auto beacon = weak.lock()) {
            beginPulseStep(kExpandDuration, TimingFunction::linear(), fade);
            scalePulse(*beacon->m_pulseLayer, kExpandScale);
            Transaction::commit();
        }
    };
    // The ring is shown at scale 1 with actions disabled; this completion starts the expansion,
    // its completion the fade, and the fade's completion hides and resets the ring.
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setCompletionBlock(expand);
    showPulse(color, 1.0);
    Transaction::commit();
}

void QZMapCurrentLocationBeacon::bumpPulseWithColor(const Color& color)
{
    const std::weak_ptr<QZMapCurrentLocationBeacon> weak = weakBeacon();
    // Only clears the flag and hides the ring; the shrink step has already brought the scale back
    // to 1.
    const auto finish = [weak] {
        if (const auto beacon = weak.lock()) {
            beacon->m_pulseInProgress = false;
            platform::ScopedTransaction noAnimation(true);
            beacon->m_pulseLayer->setHidden(true);
        }
    };
    const auto shrink = [weak, finish] {
        if (const auto beacon = weak.lock()) {
            beginPulseStep(kBumpShrinkDuration, TimingFunction::easeIn(), finish);
            scalePulse(*beacon->m_pulseLayer, 1.0);
            Transaction::commit();
        }
    };
    const auto grow = [weak, shrink] {
        if (const auto beacon = weak.lock()) {
            beginPulseStep(kBumpGrowDuration, TimingFunction::easeOut(), shrink);
            scalePulse(*beacon->m_pulseLayer, kBumpScale);
            Transaction::commit();
        }
    };
    // Shows the ring, then grows it to kBumpScale and shrinks it back to 1.
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setCompletionBlock(grow);
    showPulse(color, 1.0);
    Transaction::commit();
}

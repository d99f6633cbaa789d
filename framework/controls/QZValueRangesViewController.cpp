/*
 * Owns a bar's ranges and the layers that show them. setRanges links the ranges into a chain,
 * makes a divider and a value bubble per numbered range (NaN boundaries get none), lays everything
 * out from the view's bounds and then observes each range's maxValue and tint; clear undoes all of
 * that and runs first. Layout goes content rect, layer frames, dividers, bubbles, auxiliary
 * bubbles in that order, since each later step reads the content rect. The container layer paints
 * background and focus ring, the overlay the coloured slices, and the optional background layer a
 * strip between the overhangs.
 */
#include "framework/controls/QZValueRangesViewController.h"

#include "framework/controls/QZMarkerOptimizer.h"
#include "framework/controls/QZValueRangesView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Geometry.h"
#include "platform/graphics/FocusRing.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;

namespace {

// The values are irrelevant: the three distinct objects only supply three distinct addresses used
// as observation contexts.
const int kIsInteractiveChangeContext = 0;
const int kRangeMaxValueChangeContext = 0;
const int kRangeTintChangeContext = 0;
const void* const kQZValueRangesViewControllerIsInteractiveChangeContext = &kIsInteractiveChangeContext;
const void* const kQZValueRangesViewRangeMaxValueChangeContext = &kRangeMaxValueChangeContext;
const void* const kQZValueRangesViewRangeTintChangeContext = &kRangeTintChangeContext;

const QString kRangesMaxValueKey = QStringLiteral("maxValue");
const QString kTintKey = QStringLiteral("tint");
const QString kIsInteractiveKey = QStringLiteral("isInteractive");

// Layer stacking: background strip 9, slices 10, auxiliary bubbles 80, bubbles without a divider
// 90, dividers 100, bubbles 150, highlighted bubbles 200.
constexpr double kBackgroundZPosition = 9.0;
constexpr double kOverlayZPosition = 10.0;
constexpr double kMarkerWithoutDividerZPosition = 90.0;
constexpr double kAuxiliaryMarkerZPosition = 80.0;

} // namespace

// A negative minimum difference between values means unset, so
// effectiveMinimumDifferenceBetweenValues falls back to the one passed to setRanges.
QZValueRangesViewController::QZValueRangesViewController(QZValueRangesView* view, LayerRef containerLayer)
    : m_view(view), m_containerLayer(std::move(containerLayer)),
      m_minimumDifferenceBetweenValues(std::numeric_limits<double>::lowest())
{
}

void QZValueRangesViewController::initialize()
{
    // Setup runs without implicit animations.
    ScopedTransaction noAnimation(true);
    // Without a container from the view, the controller makes one, owns it and becomes its
    // delegate so drawLayer paints it.
    if (!m_containerLayer) {
        m_containerLayer = Layer::make();
        m_ownsContainer = true;
        m_containerLayer->setDelegate(this);
        m_containerLayer->setNeedsDisplay();
    }
    m_containerLayer->setNeedsDisplayOnBoundsChange(true);
    m_containerLayer->setAnchorPoint(QPointF(0, 0));
    // The background strip exists only when wantsRangesBackgroundLayer says so; every later use
    // checks it for null.
    if (wantsRangesBackgroundLayer())
        createSublayer(m_rangesBackgroundLayer, kBackgroundZPosition);
    createSublayer(m_rangesLayerOverlay, kOverlayZPosition);
    m_preferences = std::make_shared<QZValueRangesViewPreferences>();
    // Only isInteractive is observed; m_interactiveObserved lets the destructor remove just what
    // was added.
    m_preferences->addObserver(this, kIsInteractiveKey, ObservingOptionNew,
                               kQZValueRangesViewControllerIsInteractiveChangeContext);
    m_interactiveObserved = true;
    // Without a view nothing is laid out here; setContentRect then uses the container's bounds on
    // the next update.
    if (m_view)
        setFrame(m_view->frame());
}

void QZValueRangesViewController::createSublayer(LayerRef& layer, double zPosition)
{
    layer = Layer::make();
    layer->setZPosition(zPosition);
    layer->setAnchorPoint(QPointF(0, 0));
    // Slices and strip are clipped to their layer and repainted only when asked explicitly, not on
    // bounds changes.
    layer->setMasksToBounds(true);
    layer->setNeedsDisplayOnBoundsChange(false);
    layer->setDelegate(this);
    m_containerLayer->addSublayer(layer);
}

QZValueRangesViewController::~QZValueRangesViewController()
{
    if (m_interactiveObserved)
        m_preferences->removeObserver(this, kIsInteractiveKey, kQZValueRangesViewControllerIsInteractiveChangeContext);
    // Teardown reverses setup: observers come off before the ranges are released, then the
    // sublayers are detached from this delegate and removed.
    stopAutoAdjustingMinMax();
    releaseColorPanel();
    removeTrackingAreas();
    clear();
    for (LayerRef* layer : {&m_rangesLayerOverlay, &m_rangesBackgroundLayer}) {
        if (*layer) {
            (*layer)->setDelegate(nullptr);
            (*layer)->removeFromSuperlayer();
        }
    }
    // A container handed in by the view keeps its delegate unless it is this controller.
    if (m_containerLayer && m_containerLayer->delegate() == this)
        m_containerLayer->setDelegate(nullptr);
}

// Content ------------------------------------------------------------------------------------

void QZValueRangesViewController::setBorders(const QZEdgeInsets& borders)
{
    // Borders narrow the content rect, so the whole layout is redone.
    m_borders = borders;
    fullUpdate();
}

void QZValueRangesViewController::setRanges(std::vector<QZValueRangeRef> ranges, bool integerValues,
                                            double minimumDifference, bool positiveValues, bool animated)
{
    // Detaching from the old ranges before replacing them keeps the set of observed ranges equal
    // to m_ranges.
    clear();
    // Null entries are dropped so every later loop may dereference the ranges.
    ranges.erase(std::remove(ranges.begin(), ranges.end(), nullptr), ranges.end());
    m_ranges = std::move(ranges);
    m_integerValues = integerValues;
    m_minimumDifference = minimumDifference;
    m_positiveValues = positiveValues;
    QZValueRange* previous = nullptr;
    // Links follow vector order: each range's previous is the one before it, and the last has no
    // next. They are plain pointers into ranges held by m_ranges.
    for (const QZValueRangeRef& range : m_ranges) {
        range->setPreviousRange(previous);
        range->setNextRange(nullptr);
        if (previous)
            previous->setNextRange(range.get());
        previous = range.get();
    }
    {
        ScopedTransaction transaction;
        // Not animated: actions are off for the whole build and layout, so everything appears in
        // place at once.
        if (!animated)
            Transaction::setDisableActions(true);
        setupLayers();
        updateAuxiliaryMarkers(false);
        fullUpdate();
    }
    for (const QZValueRangeRef& range : m_ranges) {
        // Observers attach only after layout, so nothing done during setup reaches
        // observeValueForKeyPath.
        range->addObserver(this, kRangesMaxValueKey, 0, kQZValueRangesViewRangeMaxValueChangeContext);
        range->addObserver(this, kTintKey, 0, kQZValueRangesViewRangeTintChangeContext);
    }
}

void QZValueRangesViewController::clear()
{
    for (const QZValueRangeRef& range : m_ranges) {
        range->removeObserver(this, kRangesMaxValueKey, kQZValueRangesViewRangeMaxValueChangeContext);
        range->removeObserver(this, kTintKey, kQZValueRangesViewRangeTintChangeContext);
    }
    // Pointers into the old ranges and dividers are reset before those objects are released.
    m_colorPanelRange = nullptr;
    m_highlitRange = nullptr;
    m_mouseDivider = nullptr;
    m_keyboardDivider = nullptr;
    stopAutoAdjustingMinMax();
    for (const DividerRef& divider : m_dividers)
        divider->removeLayer();
    for (const MarkerRef& marker : m_valueMarkers)
        marker->removeLayer();
    for (const auto& [value, marker] : m_auxiliaryMarkers)
        marker->removeLayer();
    // The layers were removed above, before the lists drop the objects that own them.
    m_dividers.clear();
    m_valueMarkers.clear();
    m_auxiliaryMarkers.clear();
    m_ranges.clear();
}

void QZValueRangesViewController::setupLayers()
{
    // Fewer than two ranges give no scale, so no dividers or bubbles are made.
    if (m_ranges.size() < 2)
        return; // no scale: the bar shows its background only
    const QZValueRangesViewPreferences& p = *m_preferences;
    const int attachment = p.markerAttachment();
    // markerAttachment 1 and 3 start below the bar, 0 and 1 alternate sides, and 4 takes each
    // range's attachMarkerToBottom; with 0 the bubbles go above, below, above and so on.
    const bool startsBelow = attachment == 1 || attachment == 3;
    const bool alternates = attachment == 0 || attachment == 1;
    const bool makeDividers = p.isInteractive() || p.canActivate();
    bool below = startsBelow;
    bool first = true;
    QZValueRange* lastNumbered = nullptr;
    for (const QZValueRangeRef& range : m_ranges) {
        // NaN boundaries get neither divider nor bubble and do not flip the alternation; hidden
        // numbered ranges still flip it.
        if (std::isnan(range->maxValue()))
            continue;
        lastNumbered = range.get();
        DividerRef divider;
        if (makeDividers && range->visible() && !range->dividerHidden()) {
            divider = std::make_shared<QZValueRangeDivider>(m_view, range, m_preferences, m_containerLayer.get());
            // first is true only for the first numbered range, so only its divider can become
            // fixed here.
            if (first && p.fixedMaximumDividers())
                divider->setIsFixed(true);
            m_dividers.push_back(divider);
        }
        if (range->visible()) {
            auto marker = std::make_shared<QZValueRangeValueMarker>(this, range, m_preferences, m_containerLayer.get());
            marker->setBottom(attachment == 4 ? range->attachMarkerToBottom() : below);
            // The main value's bubble is big; other bubbles become background markers when the bar
            // is not interactive.
            if (range->isMainValue())
                marker->setBigSize(true);
            else if (!p.isInteractive())
                marker->setType(QZMarkerTypeBackground);
            setTintForRange(*range, *marker);
            // A bubble linked to a divider follows its highlight and nudge; one without a divider
            // drops to z 90, under every divider.
            if (divider)
                divider->setMarker(marker);
            else
                marker->setLayerZPosition(kMarkerWithoutDividerZPosition);
            m_valueMarkers.push_back(marker);
        }
        first = false;
        if (alternates)
            below = !below;
    }
    // With fixed end dividers, the last numbered range's divider is fixed too, and its bubble
    // moves to the side the alternation started on.
    if (p.fixedMaximumDividers() && !m_dividers.empty() && m_dividers.back()->range().get() == lastNumbered) {
        m_dividers.back()->setIsFixed(true);
        if (const auto& marker = m_dividers.back()->marker())
            marker->setBottom(startsBelow);
    }
}

void QZValueRangesViewController::setTintForRange(const QZValueRange& range, QZValueRangeValueMarker& marker) const
{
    // A null tint falls back to the preferences' marker tint.
    marker.setTintColor(range.tint() ? range.tint() : m_preferences->markerTintColor());
}

void QZValueRangesViewController::updateAuxiliaryMarkers(bool reposition)
{
    // First drops bubbles whose value is no longer listed, then adds one per new value; NaN values
    // are skipped, and a repeated value gets one bubble since the map is keyed by value.
    for (auto it = m_auxiliaryMarkers.begin(); it != m_auxiliaryMarkers.end();) {
        if (std::find(m_auxiliaryMarkerValues.begin(), m_auxiliaryMarkerValues.end(), it->first)
            == m_auxiliaryMarkerValues.end()) {
            it->second->removeLayer();
            it = m_auxiliaryMarkers.erase(it);
        } else {
            ++it;
        }
    }
    for (double value : m_auxiliaryMarkerValues) {
        if (std::isnan(value) || m_auxiliaryMarkers.contains(value))
            continue;
        auto marker = std::make_shared<QZValueRangeValueMarker>(this, nullptr, m_preferences, m_containerLayer.get());
        marker->setFixedValue(value);
        // Auxiliary bubbles always hang below.
        marker->setBottom(true);
        marker->setTintColor(m_preferences->auxiliaryMarkerColor());
        marker->setTextAttributes(m_preferences->auxiliaryMarkerTextAttributes());
        marker->setLayerZPosition(kAuxiliaryMarkerZPosition);
        m_auxiliaryMarkers.emplace(value, marker);
    }
    // setRanges passes false because its fullUpdate positions them anyway.
    if (reposition)
        updateAuxiliaryValuePositions();
}

QZValueRangeDivider* QZValueRangesViewController::dividerForRange(const QZValueRange* range) const
{
    // Linear search; null when no divider was made for the range.
    for (const DividerRef& divider : m_dividers)
        if (divider->range().get() == range)
            return divider.get();
    return nullptr;
}

QZValueRangeValueMarker* QZValueRangesViewController::markerForRange(const QZValueRange* range) const
{
    for (const MarkerRef& marker : m_valueMarkers)
        if (marker->range().get() == range)
            return marker.get();
    return nullptr;
}

// Geometry -----------------------------------------------------------------------------------

double QZValueRangesViewController::minimumValue() const
{
    // The first range's boundary is the left end of the scale.
    return m_ranges.empty() ? std::numeric_limits<double>::quiet_NaN() : m_ranges.front()->maxValue();
}

double QZValueRangesViewController::maximumValue() const
{
    // The second-to-last range: the last one is normally the open end.
    return m_ranges.size() < 2 ? std::numeric_limits<double>::quiet_NaN() : m_ranges[m_ranges.size() - 2]->maxValue();
}

bool QZValueRangesViewController::hasScale() const
{
    // A scale needs at least two ranges and room left after both overhangs.
    return m_ranges.size() >= 2 && usableWidth() > 0.0;
}

double QZValueRangesViewController::contentOverhang() const
{
    // Room kept before the scale's start and after its end.
    return m_preferences->smallSize() ? 15.0 : 25.0;
}

double QZValueRangesViewController::contentBarHeight() const
{
    return m_preferences->smallSize() ? 8.0 : 14.0;
}

double QZValueRangesViewController::contentBackgroundBarHeight() const
{
    return m_preferences->smallSize() ? 8.0 : 14.0;
}

double QZValueRangesViewController::usableWidth() const
{
    // Can be negative on a narrow bar; callers clamp it or check hasScale.
    return m_currentContentRect.width() - 2.0 * contentOverhang();
}

double QZValueRangesViewController::xOffsetForValue(double value, const QRectF& rect) const
{
    const double min = minimumValue(), max = maximumValue();
    // An empty, inverted or unknown scale puts everything on the left edge.
    if (!(max > min))
        return 0.0;
    if (std::isnan(value))
        value = max;
    // Example: min 0, max 100, width 200: value 25 maps to 50, and 150 clamps to 200. A NaN value
    // counts as the maximum.
    return (std::clamp(value, min, max) - min) * rect.width() / (max - min);
}

double QZValueRangesViewController::offsetForRangeValue(double value) const
{
    // Example: overhang 25 and usable width 200: value 25 gives 75, and NaN gives 225, the right
    // end of the scale.
    const double width = std::max(0.0, usableWidth());
    if (std::isnan(value))
        return contentOverhang() + width;
    return contentOverhang() + xOffsetForValue(value, QRectF(0, 0, width, 0));
}

double QZValueRangesViewController::offsetForRange(const QZValueRange* range) const
{
    // No range means the start of the scale.
    if (!range)
        return contentOverhang();
    return offsetForRangeValue(range->maxValue());
}

QRectF QZValueRangesViewController::dividerFrameForRangeValue(double value, const QRectF& containerRect) const
{
    constexpr double width = 8.0;
    // An 8-point frame centred on the value, kept inside the container's right edge.
    double x = std::round(offsetForRangeValue(value) + m_currentContentRect.x() - width / 2.0);
    x = std::min(x, containerRect.x() + containerRect.width() - width);
    return QRectF(x, containerRect.y(), width, containerRect.height());
}

double QZValueRangesViewController::effectiveMinimumDifferenceBetweenValues() const
{
    // Negative means unset (the constructor's default), so the value from setRanges is used.
    return m_minimumDifferenceBetweenValues >= 0.0 ? m_minimumDifferenceBetweenValues : m_minimumDifference;
}

bool QZValueRangesViewController::isOpaque() const
{
    return !m_preferences->transparentBackground();
}

// Layout -------------------------------------------------------------------------------------

void QZValueRangesViewController::setFrame(const QRectF&)
{
    // The argument is unused: the content rect is taken from the view's bounds, or the container's
    // without a view.
    fullUpdate();
}

void QZValueRangesViewController::setContentRect()
{
    const QRectF bounds = m_view ? m_view->bounds() : m_containerLayer->bounds();
    const QZValueRangesViewPreferences& p = *m_preferences;
    const double h = contentBarHeight();
    // Inset used for attachments 2 and 3: 15 points when the bar is interactive or can activate, 5
    // otherwise.
    const double inset = p.isInteractive() || p.canActivate() ? 15.0 : 5.0;
    // By default the bar is centred vertically; attachment 3 puts it inset from the bounds'
    // maximum y and 2 inset from the minimum y.
    double y = bounds.y() + std::trunc((bounds.height() - h) / 2.0);
    if (p.markerAttachment() == 3)
        y = bounds.y() + bounds.height() - inset - h;
    else if (p.markerAttachment() == 2)
        y = bounds.y() + inset;
    double x = bounds.x() + m_borders.left;
    double width = std::max(0.0, bounds.width() - m_borders.left - m_borders.right);
    // A narrower optimal width is centred: bounds 300 with borders 10 and 10 leave 280, and an
    // optimum of 200 moves x right by 40.
    const double optimal = optimalWidthWithProposedWidth(width);
    if (optimal < width) {
        x += std::trunc((width - optimal) / 2.0);
        width = optimal;
    }
    m_currentContentRect = QRectF(x, y, width, h);
}

void QZValueRangesViewController::setupRangeLayerFrames()
{
    ScopedTransaction noAnimation(true);
    if (m_view)
        m_containerLayer->setFrame(m_view->bounds());
    // An unset content rect leaves the sublayers as they are.
    if (rectEqual(m_currentContentRect, QRectF()))
        return;
    const QRectF content = m_currentContentRect;
    m_rangesLayerOverlay->setBounds(QRectF(0, 0, content.width(), content.height()));
    // Anchors are at (0,0), so position is the layer's origin.
    m_rangesLayerOverlay->setPosition(content.topLeft());
    if (m_rangesBackgroundLayer) {
        const double height = contentBackgroundBarHeight();
        m_rangesBackgroundLayer->setBounds(QRectF(0, 0, content.width(), height));
        // The strip keeps its own height and is centred on the bar.
        m_rangesBackgroundLayer->setPosition(
            QPointF(content.x(), content.y() + std::trunc((content.height() - height) / 2.0)));
    }
}

void QZValueRangesViewController::fullUpdate()
{
    ScopedTransaction transaction;
    // Every later step reads the content rect computed here.
    setContentRect();
    setupRangeLayerFrames();
    updateDividerPositions(false);
    updateValuePositions();
    updateAuxiliaryValuePositions();
    m_containerLayer->setNeedsDisplay();
    m_rangesLayerOverlay->setNeedsDisplay();
    if (m_rangesBackgroundLayer)
        m_rangesBackgroundLayer->setNeedsDisplay();
}

void QZValueRangesViewController::updateAll()
{
    // Like fullUpdate, but keeps the content rect and layer frames and does not repaint the
    // container.
    updateDividerPositions(false);
    updateValuePositions();
    updateAuxiliaryValuePositions();
    m_rangesLayerOverlay->setNeedsDisplay();
    if (m_rangesBackgroundLayer)
        m_rangesBackgroundLayer->setNeedsDisplay();
}

void QZValueRangesViewController::updateDividerPositions(bool boundaryChange)
{
    // Without a scale every divider is hidden.
    if (!hasScale()) {
        for (const DividerRef& divider : m_dividers)
            divider->hide();
        return;
    }
    // Interactive bars place their dividers; otherwise a full layout hides them, while a boundary
    // change leaves them as they are.
    if (m_preferences->isInteractive()) {
        for (const DividerRef& divider : m_dividers)
            divider->moveIntoPlaceWithAnimation(false);
    } else if (!boundaryChange) {
        for (const DividerRef& divider : m_dividers)
            divider->hide();
    }
}

QZValueRangesViewController::Markers QZValueRangesViewController::markersWithDividerHidden(bool hidden) const
{
    // hidden false returns the bubbles that have a divider, true those without one.
    Markers markers;
    for (const MarkerRef& marker : m_valueMarkers)
        if ((dividerForRange(marker->range().get()) == nullptr) == hidden)
            markers.push_back(marker);
    return markers;
}

void QZValueRangesViewController::updateValuePositions()
{
    if (!hasScale()) {
        for (const MarkerRef& marker : m_valueMarkers)
            marker->hide();
        return;
    }
    Markers placed;
    // Overlap avoidance runs on the bubbles with dividers, or on all if none has one; the rest are
    // placed one by one below.
    if (m_preferences->shouldTryToAvoidMarkerOverlaps()) {
        placed = markersWithDividerHidden(false);
        if (placed.empty())
            placed = m_valueMarkers;
        updateMarkerPositionsByAvoidingOverlapsWithVisibleMarkers(placed);
    }
    for (const MarkerRef& marker : m_valueMarkers) {
        if (std::find(placed.begin(), placed.end(), marker) != placed.end())
            continue;
        marker->setNeedsUpdate();
        marker->moveIntoPlaceWithAnimation(false);
    }
}

void QZValueRangesViewController::updateMarkerPositionsByAvoidingOverlapsWithVisibleMarkers(const Markers& markers)
{
    // Each bubble gets its natural location, uncommitted, and a zero offset before the optimizer
    // shifts them.
    for (const MarkerRef& marker : markers) {
        marker->setNeedsUpdate();
        marker->moveIntoPlaceNotCommittingLocation();
        marker->offsetLayerFrameAndAdjustTip(0.0);
    }
    if (markers.size() > 1) {
        // Bubbles above and below the bar never meet: each side is spread on its own.
        QZMarkerOptimizer::Markers above, below;
        for (const MarkerRef& marker : markers)
            (marker->anchorLocation() == 1 ? below : above).push_back(marker);
        for (const auto* group : {&above, &below})
            if (group->size() > 1)
                QZMarkerOptimizer::optimizeOffsetsForMarkers(*group);
    }
    // Locations are committed only after both sides have been spread.
    for (const MarkerRef& marker : markers)
        marker->commitLocationWithAnimation(false);
}

void QZValueRangesViewController::updateAuxiliaryValuePositions()
{
    for (const auto& [value, marker] : m_auxiliaryMarkers) {
        // hasScale is checked for each bubble; without a scale all of them are hidden.
        if (!hasScale()) {
            marker->hide();
            continue;
        }
        marker->setNeedsUpdate();
        marker->moveIntoPlaceWithAnimation(false);
    }
}

void QZValueRangesViewController::showDividers(bool show)
{
    if (m_dividers.empty())
        return;
    // A copy, so the completion blocks still reach these dividers after a clear.
    const Dividers dividers = m_dividers;
    if (show) {
        if (!hasScale())
            return;
        Transaction::begin();
        // The move and opacity 0 apply at once; the completion then sets opacity 1 outside this
        // transaction.
        Transaction::setDisableActions(true);
        Transaction::setCompletionBlock([dividers] {
            for (const DividerRef& divider : dividers)
                divider->setOpacity(1.0); // an implicit fade
        });
        for (const DividerRef& divider : dividers) {
            divider->setOpacity(0.0);
            divider->moveIntoPlaceWithAnimation(true);
        }
        Transaction::commit();
        return;
    }
    Transaction::begin();
    // Hiding fades opacity to 0 first; the completion hides each divider and restores opacity 1
    // without animation, ready for the next show.
    Transaction::setCompletionBlock([dividers] {
        ScopedTransaction noAnimation(true);
        for (const DividerRef& divider : dividers) {
            divider->hide();
            divider->setOpacity(1.0);
        }
    });
    for (const DividerRef& divider : dividers)
        divider->setOpacity(0.0);
    Transaction::commit();
}

// Observation --------------------------------------------------------------------------------

void QZValueRangesViewController::observeValueForKeyPath(const QString&, Object* object, const KeyValueChange& change,
                                                         const void* context)
{
    // isInteractive shows or hides the dividers; the other contexts belong to range observations.
    if (context == kQZValueRangesViewControllerIsInteractiveChangeContext) {
        showDividers(change.newValue.toBool());
        return;
    }
    auto* range = dynamic_cast<QZValueRange*>(object);
    if (!range)
        return;
    if (context == kQZValueRangesViewRangeMaxValueChangeContext) {
        repositionAfterBoundaryChange(*range);
    } else if (context == kQZValueRangesViewRangeTintChangeContext) {
        // Only the bubble shows the tint, so a range without one needs nothing.
        if (QZValueRangeValueMarker* marker = markerForRange(range)) {
            setTintForRange(*range, *marker);
            marker->setNeedsUpdate();
            marker->setLayerNeedsDisplay();
        }
    }
}

void QZValueRangesViewController::repositionAfterBoundaryChange(QZValueRange& range)
{
    QZValueRangeDivider* divider = dividerForRange(&range);
    QZValueRangeValueMarker* marker = markerForRange(&range);
    // A visible range with neither divider nor bubble, such as an open NaN end, needs no work.
    if (!divider && !marker && range.visible())
        return;
    ScopedTransaction transaction;
    // Slices depend on every boundary, so the overlay is always repainted.
    m_rangesLayerOverlay->setNeedsDisplay();
    // Fast path: a movable divider on a bar with a scale moves with its own bubble, after the
    // other bubbles are spread again when overlaps are avoided.
    if (range.visible() && divider && !divider->isFixed() && !m_preferences->allDividersFixed() && hasScale()) {
        if (m_preferences->shouldTryToAvoidMarkerOverlaps())
            updateValuePositions();
        divider->moveIntoPlaceWithAnimation(false);
        if (marker) {
            marker->setNeedsUpdateConditionally();
            marker->moveIntoPlaceWithAnimation(false);
        }
        return;
    }
    // A boundary at an end of the scale moves the scale itself: everything is laid out again.
    updateDividerPositions(true);
    updateValuePositions();
    updateAuxiliaryValuePositions();
}

// Drawing ------------------------------------------------------------------------------------

void QZValueRangesViewController::drawLayer(Layer& layer, QPainter& context)
{
    context.save();
    // One delegate paints all three layers, told apart by identity.
    if (&layer == m_containerLayer.get())
        drawContainerBackgroundInRect(context, layer.bounds());
    else if (&layer == m_rangesLayerOverlay.get())
        drawRangesInRect(context, layer.bounds(), false);
    else if (&layer == m_rangesBackgroundLayer.get())
        drawRangesBackgroundInRect(context, layer.bounds());
    context.restore();
}

std::optional<ActionRef> QZValueRangesViewController::actionForLayer(Layer& layer, const QString& key)
{
    // The overlay, for every key, and the container's contents get an empty action; std::nullopt
    // leaves all other keys to the layer's own lookup.
    if (&layer == m_rangesLayerOverlay.get() || (&layer == m_containerLayer.get() && key == QStringLiteral("contents")))
        return ActionRef();
    return std::nullopt;
}

BezierPath QZValueRangesViewController::rangesBackgroundPathWithRect(const QRectF& rect) const
{
    const double setting = m_preferences->rangesBackgroundRadius();
    // A negative setting means half the height, truncated: a 14-point bar gets radius 7.
    const double radius = setting < 0.0 ? std::trunc(rect.height() / 2.0) : setting;
    return BezierPath::roundedRect(rect, radius, radius);
}

void QZValueRangesViewController::drawContainerBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QZValueRangesViewPreferences& p = *m_preferences;
    if (!p.transparentBackground())
        Gradient(QZColors::lightViewBackgroundGradientStartColor(), QZColors::lightViewBackgroundGradientEndColor())
            .drawInRect(painter, rect, 270.0);
    if (p.drawBorderedRanges() && !m_currentContentRect.isEmpty()) {
        // The outline is half a point outside the bar, so its 1-point stroke lies just outside it.
        BezierPath outline = rangesBackgroundPathWithRect(m_currentContentRect.adjusted(-0.5, -0.5, 0.5, 0.5));
        outline.setLineWidth(1.0);
        outline.stroke(painter, Color::calibratedWhite(0.5));
    }
    // Indicators are drawn only when automatic adjustment is on and acceleration factors are set.
    if (p.autoAdjustBoundaryValues() && p.autoAdjustmentAccelerationFactors())
        drawAutoAdjustIndicatorsInRect(painter, rect, m_currentContentRect);
    // The focus ring shows only while the view's window is key.
    if (m_focused && m_view && m_view->window() && m_view->window()->isKeyWindow())
        drawFocusRing(painter, BezierPath::rect(rect.adjusted(1, 1, -1, -1)));
}

void QZValueRangesViewController::drawRangesInRect(QPainter& painter, const QRectF& rect, bool highlight)
{
    // Fewer than two ranges have no scale, and a bar no wider than its overhangs has no room.
    if (!hasScale())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Highlight mode clips to an outline inset by 4 points and shades only the highlighted range's
    // slice.
    const BezierPath outline = rangesBackgroundPathWithRect(highlight ? rect.adjusted(4, 4, -4, -4) : rect);
    outline.addClip(painter);
    if (!highlight && m_preferences->fillUsingColorGradient()) {
        Gradient(m_ranges.front()->color(), m_ranges.back()->color()).drawInRect(painter, rect, 0.0);
        painter.restore();
        return;
    }
    // Each slice ends at its range's offset, measured from rect's left edge. Example with overhang
    // 25, usable width 200 and boundaries 0, 50, 100, NaN: widths 25, 100, 100, then 0 plus the 25
    // overhang, filling 250.
    double x = rect.x();
    for (const QZValueRangeRef& range : m_ranges) {
        double width = offsetForRange(range.get()) - (x - rect.x());
        if (std::isnan(range->maxValue()))
            width += contentOverhang();
        const QRectF slice(x, rect.y(), width, rect.height());
        if (!highlight) {
            drawRange(painter, *range, slice);
        } else if (range.get() == m_highlitRange && width > 0.0) {
            painter.save();
            painter.setClipRect(slice, Qt::IntersectClip);
            BezierPath shape = outline;
            shape.fill(painter, Color::black().withAlpha(0.15));
            shape.setLineWidth(1.0);
            shape.stroke(painter, Color::black().withAlpha(0.7));
            painter.restore();
        }
        x += width;
    }
    painter.restore();
}

void QZValueRangesViewController::drawRange(QPainter& painter, const QZValueRange& range, const QRectF& rect)
{
    // Empty slices and ranges with a null colour are skipped.
    if (rect.width() <= 0.0 || !range.color())
        return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect, range.color().toQColor());
}

void QZValueRangesViewController::drawRangesBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    const double overhang = contentOverhang();
    // Fills only between the two overhangs.
    painter.fillRect(rect.adjusted(overhang, 0, -overhang, 0), SystemColors::systemRed().toQColor());
}

void QZValueRangesViewController::drawAutoAdjustIndicatorsInRect(QPainter& painter, const QRectF& rect,
                                                                 const QRectF& contentRect)
{
    // Circles are 2 points smaller than the bar's height (12 for a 14-point bar) and centred in
    // the gaps left and right of the content.
    const double diameter = contentRect.height() - 2.0;
    if (diameter <= 0.0)
        return;
    const double cy = contentRect.center().y();
    const double leftCentre = (rect.x() + contentRect.x()) / 2.0;
    const double rightCentre = (contentRect.right() + rect.right()) / 2.0;
    // The left circle fills at 0.1 alpha, the right at 0.35.
    const std::pair<double, double> circles[] = {{leftCentre, 0.1}, {rightCentre, 0.35}};
    for (const auto& [cx, alpha] : circles) {
        BezierPath circle =
            BezierPath::ovalInRect(QRectF(cx - diameter / 2.0, cy - diameter / 2.0, diameter, diameter));
        circle.fill(painter, Color::calibratedWhite(0.3, alpha));
        circle.setLineWidth(1.0);
        circle.stroke(painter, Color::calibratedWhite(0.3));
    }
}

/*
 * Gives the selection's metric bubble a collapsed look: collapsedScale shrinks the body, which is
 * the frame width less a margin on each side, down to kCollapsedBodyWidth. While collapse is
 * supported, the inactive and underdrive transforms are built from that scale. toggle flips the
 * state, stores it in the preferences so that bubbles made later start the same way, and drives
 * the base class's activate and deactivate animations. placedTransform follows currentTransform,
 * so a placed bubble shows whichever look its state asks for.
 */
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"

#include "framework/map/QZMapMarkerGeometry.h"

namespace {

// How much further an underdrive shrinks a collapsing bubble before it settles.
constexpr double kCollapseUnderdrive = 0.05;
// The underdrive scale used by a bubble that cannot collapse.
constexpr double kRestingScale = 0.65;

} // namespace

QZMapSelectionMultilineMetricMarker::QZMapSelectionMultilineMetricMarker(
    Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate, Ref<QZMapExtents> trackExtents,
    std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer)
    : QZMapSelectionMultilineMetricMarker(std::move(coordinate), std::move(previousCoordinate),
                                          std::move(trackExtents), std::move(preferences), parentLayer, kZPosition)
{
}

QZMapSelectionMultilineMetricMarker::QZMapSelectionMultilineMetricMarker(
    Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate, Ref<QZMapExtents> trackExtents,
    std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer, double zPosition)
    : QZMapDragableMultilineMetricMarker(std::move(coordinate), std::move(previousCoordinate),
                                         std::move(trackExtents), preferences, parentLayer, zPosition,
                                         Companion::None)
{
    // Starts collapsed only when preferences exist and ask for it, so a null preferences pointer
    // gives an expanded bubble.
    m_collapsed = preferences && preferences->collapseSelectionMetricMarker();
    // setSupportsCollapse can turn this off; then the inactive transform is the active one and the
    // underdrive uses kRestingScale.
    m_supportsCollapse = true;
}

double QZMapSelectionMultilineMetricMarker::collapsedScale() const
{
    // Example: a frame 100 wide with a margin of 10 leaves a body of 80, so the scale is 20 / 80 =
    // 0.25.
    const double body = layerFrame().width() - 2.0 * margin();
    // A bubble not yet framed has no body to shrink.
    return body > 0.0 ? kCollapsedBodyWidth / body : 1.0;
}

QTransform QZMapSelectionMultilineMetricMarker::underdriveTransform() const
{
    if (!m_supportsCollapse)
        return transformWithScale(kRestingScale);
    const double c = collapsedScale();
    // The underdrive goes 0.05 past the collapsed scale, so 0.25 becomes 0.20; a scale of 0.05 or
    // less is kept as it is, so it never reaches zero or below.
    return transformWithScale(c > kCollapseUnderdrive ? c - kCollapseUnderdrive : c);
}

QTransform QZMapSelectionMultilineMetricMarker::inactiveTransform() const
{
    return m_supportsCollapse ? transformWithScale(collapsedScale()) : activeTransform();
}

QTransform QZMapSelectionMultilineMetricMarker::currentTransform() const
{
    return m_supportsCollapse && m_collapsed ? inactiveTransform() : activeTransform();
}

void QZMapSelectionMultilineMetricMarker::toggle()
{
    if (!m_supportsCollapse)
        return;
    m_collapsed = !m_collapsed;
    // The state is stored only when preferences are present, and before the animation starts.
    if (QZMapPreferences* preferences = QZMapMarkerPreferences(*this))
        preferences->setCollapseSelectionMetricMarker(m_collapsed);
    // The base animates only from the opposite state; a bubble that rests in its expanded
    // look without having been activated is collapsed by the deactivation animation alone.
    if (m_collapsed) {
        if (isActive())
            deactivate();
        else
            deactivateAnimation();
    } else {
        activate();
    }
}

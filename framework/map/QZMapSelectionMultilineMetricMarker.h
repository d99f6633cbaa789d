#pragma once

#include "framework/map/QZMapDragableMultilineMetricMarker.h"

// The metric bubble of a track selection. It can collapse to a body 20 points wide and expand
// again; new selection bubbles start as the last one was left (kept in the map preferences).
class QZMapSelectionMultilineMetricMarker : public QZMapDragableMultilineMetricMarker {
public:
    static constexpr double kZPosition = 157.0;
    static constexpr double kCollapsedBodyWidth = 20.0;

    QZMapSelectionMultilineMetricMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                                        Ref<QZMapExtents> trackExtents, std::shared_ptr<QZMapPreferences> preferences,
                                        platform::Layer* parentLayer);

    bool supportsCollapse() const { return m_supportsCollapse; }
    void setSupportsCollapse(bool supports) { m_supportsCollapse = supports; }
    bool collapsed() const { return m_collapsed; }
    // Collapses an expanded bubble or expands a collapsed one, animated.
    void toggle();
    // Inactive while collapsed, else active.
    QTransform currentTransform() const;
    // The scale that shrinks the body to the collapsed width.
    double collapsedScale() const;

    double distanceFromTrack() const override { return 16.0; }
    QTransform underdriveTransform() const override;
    QTransform inactiveTransform() const override;

protected:
    QZMapSelectionMultilineMetricMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                                        Ref<QZMapExtents> trackExtents, std::shared_ptr<QZMapPreferences> preferences,
                                        platform::Layer* parentLayer, double zPosition);
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }
    QTransform placedTransform() const override { return currentTransform(); }

private:
    bool m_supportsCollapse = false;
    bool m_collapsed = false;
};

#pragma once

#include "framework/controls/QZBubbleTextPointMarker.h"

#include <QString>
#include <memory>
#include <vector>

// Pushes overlapping bubbles sideways until their bodies stop covering each other, each tip
// still on its anchor: overlaps repel (the earlier marker of a pair to the left), a weak
// spring pulls every displaced bubble back, and the run iterates until the total settles.
// The markers' frames must be computed (moveIntoPlaceNotCommittingLocation) before a run.
class QZMarkerOptimizer {
public:
    using Markers = std::vector<std::shared_ptr<QZBubbleTextPointMarker>>;

    static void optimizeOffsetsForMarkers(const Markers& markers);

    explicit QZMarkerOptimizer(Markers markers);

    const Markers& markers() const { return m_markers; }
    void setMarkers(Markers markers);

    void optimizeOffsets();
    void readData();
    void writeOffsets();
    // The iteration number is not consulted.
    double calculateForces(long long iteration);
    double measureResult();
    bool applyForces();
    double forceBetweenMarkerAtIndex(size_t i, size_t j, QString* log) const;
    double offsetForceForMarkerAtIndex(size_t index) const;

private:
    struct MarkerInfo {
        double force = 0;
        double frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
        double offsetX = 0, offsetY = 0;
        double maximumOffset = 0;
        double margin = 0;
    };

    Markers m_markers;
    std::vector<MarkerInfo> m_markerInfos;
};

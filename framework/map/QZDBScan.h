#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

// An object that can be clustered: a point in view coordinates.
class QZDBScanObject {
public:
    virtual ~QZDBScanObject() = default;
    virtual QPointF mapPoint() const = 0;
};

// One object under clustering: its point, taken once, and the objects closer than epsilon (as
// indexes into the scan's objects, ascending).
struct QZDBScanPoint {
    QZDBScanObject* object = nullptr;
    QPointF mapPoint;
    bool visited = false;
    std::vector<int> neighbors;
};

// Density-based clustering where one neighbour suffices: the clusters are the connected groups
// of two or more objects linked by distances strictly below epsilon; the others stay single.
// Objects without a finite point join nothing. Clusters list their objects in the objects'
// order, and come in the order of their first objects.
class QZDBScan {
public:
    enum class NeighborSearch {
        Grid,     // only objects in the same or an adjacent cell of epsilon are compared
        Pairwise, // every pair is compared: the reference the grid must agree with
    };
    using Cluster = std::vector<QZDBScanObject*>;

    explicit QZDBScan(std::vector<QZDBScanObject*> objects);

    void makeClustersWithEpsilon(double epsilon, NeighborSearch search = NeighborSearch::Grid);

    const std::vector<Cluster>& resultClusters() const { return m_resultClusters; }
    const std::vector<QZDBScanObject*>& resultUnclustered() const { return m_resultUnclustered; }
    // Distances computed by the last scan.
    std::int64_t pointDistanceMeasurements() const { return m_pointDistanceMeasurements; }

private:
    void prepareScanPointsWithEpsilon(double epsilon, NeighborSearch search);
    void linkIfNear(int i, int j, double epsilon);
    std::vector<int> expandClusterWithStartPoint(int start);

    std::vector<QZDBScanObject*> m_objects;
    std::vector<QZDBScanPoint> m_scanPoints;
    std::vector<Cluster> m_resultClusters;
    std::vector<QZDBScanObject*> m_resultUnclustered;
    std::int64_t m_pointDistanceMeasurements = 0;
};

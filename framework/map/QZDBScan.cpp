#include "framework/map/QZDBScan.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Cell coordinates kept well inside 32 bits, so that the cells around one stay in range too.
constexpr qint64 kCellLimit = qint64(1) << 30;
constexpr qint64 kCellBias = qint64(1) << 31;

qint64 cellIndex(double coordinate, double epsilon)
{
    return std::clamp(qint64(std::floor(std::clamp(coordinate / epsilon, -double(kCellLimit), double(kCellLimit)))),
                      -kCellLimit, kCellLimit);
}

// Row first, so that sorting by the key sorts by row, then column.
quint64 cellKey(qint64 column, qint64 row)
{
    return (quint64(row + kCellBias) << 32) | quint64(column + kCellBias);
}

qint64 cellColumn(quint64 key)
{
    return qint64(key & 0xffffffffu) - kCellBias;
}

qint64 cellRow(quint64 key)
{
    return qint64(key >> 32) - kCellBias;
}

bool isScannablePoint(QPointF point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

QZDBScan::QZDBScan(std::vector<QZDBScanObject*> objects) : m_objects(std::move(objects)) {}

void QZDBScan::linkIfNear(int i, int j, double epsilon)
{
    ++m_pointDistanceMeasurements;
    const QPointF d = m_scanPoints[i].mapPoint - m_scanPoints[j].mapPoint;
    if (epsilon > std::hypot(d.x(), d.y())) {
        m_scanPoints[i].neighbors.push_back(j);
        m_scanPoints[j].neighbors.push_back(i);
    }
}

void QZDBScan::prepareScanPointsWithEpsilon(double epsilon, NeighborSearch search)
{
    m_scanPoints.clear();
    m_scanPoints.reserve(m_objects.size());
    for (QZDBScanObject* object : m_objects)
        m_scanPoints.push_back(QZDBScanPoint{object, object ? object->mapPoint() : QPointF(NAN, NAN), false, {}});
    const int count = int(m_scanPoints.size());
    if (search == NeighborSearch::Pairwise || !(epsilon > 0.0)) {
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                linkIfNear(i, j, epsilon);
        return;
    }
    // Neighbours lie closer than epsilon, so in the same cell of side epsilon or one around it.
    // Cells sorted by row and column put each row's run of cells side by side: every pair is
    // met once, from its earlier cell (the same cell, the next one in the row, or the three
    // below in the next row).
    std::vector<std::pair<quint64, int>> cells;
    cells.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QPointF p = m_scanPoints[i].mapPoint;
        if (isScannablePoint(p))
            cells.emplace_back(cellKey(cellIndex(p.x(), epsilon), cellIndex(p.y(), epsilon)), i);
    }
    std::sort(cells.begin(), cells.end());
    const auto end = cells.end();
    for (auto it = cells.begin(); it != end; ++it) {
        const qint64 column = cellColumn(it->first), row = cellRow(it->first);
        const quint64 rowEnd = cellKey(column + 1, row);
        for (auto other = it + 1; other != end && other->first <= rowEnd; ++other)
            linkIfNear(it->second, other->second, epsilon);
        const quint64 belowEnd = cellKey(column + 1, row + 1);
        for (auto other = std::lower_bound(it + 1, end, std::pair<quint64, int>(cellKey(column - 1, row + 1), -1));
             other != end && other->first <= belowEnd; ++other)
            linkIfNear(it->second, other->second, epsilon);
    }
    // The order the pairwise scan gives, so that both expand alike.
    for (QZDBScanPoint& point : m_scanPoints)
        std::sort(point.neighbors.begin(), point.neighbors.end());
}

std::vector<int> QZDBScan::expandClusterWithStartPoint(int start)
{
    std::vector<int> members{start};
    std::deque<int> queue(m_scanPoints[start].neighbors.begin(), m_scanPoints[start].neighbors.end());
    while (!queue.empty()) {
        const int q = queue.front();
        queue.pop_front();
        if (m_scanPoints[q].visited)
            continue;
        m_scanPoints[q].visited = true;
        members.push_back(q);
        for (int next : m_scanPoints[q].neighbors)
            if (!m_scanPoints[next].visited)
                queue.push_back(next);
    }
    std::sort(members.begin(), members.end());
    return members;
}

void QZDBScan::makeClustersWithEpsilon(double epsilon, NeighborSearch search)
{
    m_pointDistanceMeasurements = 0;
    m_resultClusters.clear();
    m_resultUnclustered.clear();
    prepareScanPointsWithEpsilon(epsilon, search);
    for (int i = 0; i < int(m_scanPoints.size()); ++i) {
        QZDBScanPoint& point = m_scanPoints[i];
        if (point.visited)
            continue;
        point.visited = true;
        if (point.neighbors.empty()) {
            m_resultUnclustered.push_back(point.object);
            continue;
        }
        Cluster cluster;
        for (int member : expandClusterWithStartPoint(i))
            cluster.push_back(m_scanPoints[member].object);
        m_resultClusters.push_back(std::move(cluster));
    }
    platform::logLine(QStringLiteral("Clusters calculated from %1 points; measurements: %2")
                          .arg(m_objects.size())
                          .arg(m_pointDistanceMeasurements));
}

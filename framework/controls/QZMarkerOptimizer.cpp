/*
 * Spreads overlapping bubble markers apart along x by an iterative force relaxation. readData
 * copies each marker's frame, offsets, maximum offset and margin into a MarkerInfo.
 * calculateForces fills every info's force from pairwise overlaps plus a spring towards offset
 * zero, and applyForces moves offsetX by a small step of that force. optimizeOffsets repeats these
 * passes, then writeOffsets hands each final offsetX back to its marker. Only offsetX changes;
 * frames and offsetY are read once and stay fixed during the run.
 */
#include "framework/controls/QZMarkerOptimizer.h"

#include "platform/core/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The loop stops once a finished pass has a count above this, so at most 1001 passes run.
constexpr long long kIterationLimit = 999;
constexpr int kSteadyIterations = 5;
constexpr double kSteadyChange = 0.1;
constexpr double kStep = 0.01;
constexpr double kSpringForce = 0.1;
constexpr double kSpringSlack = 1.0;

} // namespace

// The markers are shared pointers, so the temporary optimizer's writeOffsets acts on the caller's
// markers.
void QZMarkerOptimizer::optimizeOffsetsForMarkers(const Markers& markers)
{
    QZMarkerOptimizer optimizer(markers);
    optimizer.optimizeOffsets();
}

QZMarkerOptimizer::QZMarkerOptimizer(Markers markers)
{
    setMarkers(std::move(markers));
}

void QZMarkerOptimizer::setMarkers(Markers markers)
{
    m_markers = std::move(markers);
    // The infos are reset to match the new markers; readData has to fill them before the forces
    // mean anything, as optimizeOffsets does.
    m_markerInfos.assign(m_markers.size(), MarkerInfo());
}

void QZMarkerOptimizer::readData()
{
    for (size_t i = 0; i < m_markers.size(); ++i) {
        const QZBubbleTextPointMarker& marker = *m_markers[i];
        const QRectF frame = marker.layerFrame();
        const QPointF offset = marker.layerPositionOffset();
        m_markerInfos[i] = MarkerInfo{0.0,      frame.x(),  frame.y(),
                                      frame.width(), frame.height(), offset.x(),
                                      offset.y(), marker.maximumBubbleOffset(), marker.margin()};
    }
}

void QZMarkerOptimizer::writeOffsets()
{
    for (size_t i = 0; i < m_markers.size(); ++i)
        m_markers[i]->offsetLayerFrameAndAdjustTip(m_markerInfos[i].offsetX);
}

double QZMarkerOptimizer::forceBetweenMarkerAtIndex(size_t i, size_t j, QString* log) const
{
    const MarkerInfo& a = m_markerInfos[i];
    const MarkerInfo& b = m_markerInfos[j];
    const QRectF frameA(a.frameX + a.offsetX, a.frameY + a.offsetY, a.frameWidth, a.frameHeight);
    const QRectF frameB(b.frameX + b.offsetX, b.frameY + b.offsetY, b.frameWidth, b.frameHeight);
    // Each frame carries its margin around the body: what is left is the bodies' overlap.
    // Frames apart vertically intersect in nothing, of width 0.
    const double overlap = platform::rectIntersection(frameA, frameB).width() - (a.margin + b.margin);
    if (overlap <= 0.0)
        return 0.0;
    if (log)
        *log += QStringLiteral("Overlap: %1; ").arg(overlap, 0, 'f', 0);
    // Squaring makes deep overlaps push much harder: an intersection 30 wide with margins of 5
    // each gives an overlap of 20 and a force of 400.
    return overlap * overlap;
}

double QZMarkerOptimizer::offsetForceForMarkerAtIndex(size_t index) const
{
    const double offset = m_markerInfos[index].offsetX;
    // A constant pull back once a bubble is at least 1 point off: offset 3 gives -0.1, and offset
    // 0.5 gives 0.
    if (offset >= kSpringSlack)
        return -kSpringForce;
    if (offset <= -kSpringSlack)
        return kSpringForce;
    return 0.0;
}

double QZMarkerOptimizer::calculateForces(long long /*iteration*/)
{
    double total = 0.0;
    for (MarkerInfo& info : m_markerInfos)
        info.force = 0.0;
    const size_t count = m_markerInfos.size();
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            const double force = forceBetweenMarkerAtIndex(i, j, nullptr);
            // Each pair's force is split evenly, the lower-index marker pushed towards negative x
            // and the other towards positive: a force of 400 adds -200 and +200.
            m_markerInfos[i].force -= force / 2.0;
            m_markerInfos[j].force += force / 2.0;
            total += force;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const double spring = offsetForceForMarkerAtIndex(i);
        m_markerInfos[i].force += spring;
        // Springs enter the total with their sign, so two opposite springs cancel there.
        total += spring;
    }
    return total;
}

double QZMarkerOptimizer::measureResult()
{
    // Recomputes the forces at the new offsets, overwriting each info's force; the next pass
    // computes them again anyway.
    return calculateForces(0);
}

bool QZMarkerOptimizer::applyForces()
{
    bool moved = false;
    for (MarkerInfo& info : m_markerInfos) {
        if (info.force == 0.0)
            continue;
        // The tip must stay within the body.
        const double offset = info.offsetX + kStep * info.force;
        // A force of -200 changes the offset by -2. The result is clamped to plus or minus
        // maximumOffset, keeping its sign.
        info.offsetX = std::abs(offset) > info.maximumOffset ? std::copysign(info.maximumOffset, offset) : offset;
        moved = true;
    }
    return moved;
}

void QZMarkerOptimizer::optimizeOffsets()
{
    readData();
    // previous starts at the largest double, so the first pass never counts as steady.
    double previous = std::numeric_limits<double>::max();
    double result = 0.0;
    int steady = 0;
    long long iterations = 0;
    while (true) {
        calculateForces(iterations);
        const bool moved = applyForces();
        result = moved ? measureResult() : 0.0;
        // steady counts consecutive passes whose total changed by less than 0.1; five in a row end
        // the run.
        steady = std::abs(previous - result) < kSteadyChange ? steady + 1 : 0;
        if (iterations > kIterationLimit || result == 0.0)
            break;
        ++iterations;
        previous = result;
        if (steady >= kSteadyIterations)
            break;
    }
    // A run that ends at exactly 0 leaves the markers' offsets as they were.
    if (result != 0.0)
        writeOffsets();
}

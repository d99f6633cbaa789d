#pragma once

#include "framework/common/ChartDataValues.h"

#include <QString>
#include <memory>
#include <vector>

// What a track generation gives: chart points for the charts, or compact values for the
// calculations that need only value, width and track range (best segments, intensity, power
// estimation, zone counting). Both come from the same emission, so they hold the same values.

// One emitted split: the value in the user's units, its width on the x axis (metres or
// seconds) and the track indexes of its first and last point.
struct CrunchedValue {
    double value = 0.0;
    double units = 0.0;
    qint64 startIndex = 0;
    qint64 endIndex = 0;
};
using CrunchedValues = std::vector<CrunchedValue>;

// Receives the splits of one generation in order.
class CrunchedPointSink {
public:
    virtual ~CrunchedPointSink() = default;
    // Room for about this many points.
    virtual void reserve(qsizetype count) { (void)count; }
    // The annotation is empty unless a gear change was pending (style 1 a new chainring,
    // 2 a new cog only).
    virtual void addPoint(const CrunchedValue& point, const QString& annotation, int annotationStyle) = 0;
};

// Collects the points of a generation as QZChartPoints or as CrunchedValues.
template <class Points>
class PointCollector;

// Chart points are made in blocks that they share, so that a long sequence costs a few large
// allocations instead of one per point; a block lives while any of its points does, and its
// storage then serves a later generation (ChartPointBlockRecycler).
template <>
class PointCollector<QZChartPoints> final : public CrunchedPointSink {
public:
    void reserve(qsizetype count) override;
    void addPoint(const CrunchedValue& point, const QString& annotation, int annotationStyle) override;
    QZChartPoints points;

private:
    std::shared_ptr<std::vector<QZChartPoint>> m_block;
    size_t m_nextBlockSize = 64; // at most the recycled blocks' size
};

template <>
class PointCollector<CrunchedValues> final : public CrunchedPointSink {
public:
    void reserve(qsizetype count) override { points.reserve(size_t(count)); }
    void addPoint(const CrunchedValue& point, const QString&, int) override { points.push_back(point); }
    CrunchedValues points;
};

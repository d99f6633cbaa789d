#pragma once

#include "src/core/model/ActivitySegment.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <cmath>
#include <map>

// One entry of a bests list: an activity's best segment, or an entry of the bests history,
// which also carries the annotation info and the id of the activity that holds the segment.
struct TarvikBestsEntry {
    TarvikBestsEntry(platform::Ref<TarvikActivitySegment> segment) : segment(std::move(segment)) {}
    TarvikBestsEntry(platform::Ref<TarvikActivitySegment> segment, QVariantMap annotationInfo, QString activityId)
        : segment(std::move(segment)), annotationInfo(std::move(annotationInfo)), activityId(std::move(activityId))
    {
    }

    platform::Ref<TarvikActivitySegment> segment;
    // Empty: none.
    QVariantMap annotationInfo;
    QString activityId;
};
using TarvikBestsList = QList<TarvikBestsEntry>;

// Segment lengths in ascending order; NaN after every number, so that a damaged length cannot
// break the order of the others.
struct TarvikSegmentUnitsOrder {
    bool operator()(double a, double b) const { return std::isnan(a) ? false : std::isnan(b) || a < b; }
};
// The best entry per segment length.
using TarvikCombinedBests = std::map<double, TarvikBestsEntry, TarvikSegmentUnitsOrder>;

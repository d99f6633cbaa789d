#pragma once

#include "src/core/model/Activity.h"

#include <QHash>
#include <QList>

#include <optional>
#include <utility>

// The activities of a list keyed by import hash, by point count and, for trackless ones,
// by date, so that one search run finds the same activity of each imported one without
// walking and comparing the whole list for it. Answers exactly what the walk in list
// order with `isSameActivity` answers: only activities that the walk could call the same
// are compared, in list order. A loaded track whose first point's time differs from the
// imported one's is ruled out without comparing; an untimed or unloaded first point stays
// a candidate. An unloaded track with a stored fingerprint of its points is decided by the
// fingerprints where they can tell, without loading it. Grows by `append` while a run adds
// to the list. Tracked activities are also keyed by their first point's time as loaded when
// they join, so a search meets only those with its own first time and the untimed or
// unloaded ones: their points must not change while they are in the index.
class ActivityDuplicateIndex {
public:
    using ActivityRef = platform::Ref<Activity>;

    explicit ActivityDuplicateIndex(const QList<ActivityRef>& activities);
    void append(const ActivityRef& activity);

    // The first activity of the list that is the same as `activity`, or null.
    ActivityRef existingActivityMatchingActivity(Activity& activity, bool compareTimestampsOnly) const;
    // The plain walk the index stands for.
    static ActivityRef firstMatchByWalking(const QList<ActivityRef>& activities, Activity& activity,
                                          bool compareTimestampsOnly);

private:
    // Calls `visit` with the positions of the candidates for a track of `count` points whose
    // first point has the time `firstTime` (none: every activity of that count), in list order,
    // until it answers false.
    template <class Visit>
    void forEachCandidate(qint64 count, std::optional<double> firstTime, Visit visit) const;

    QList<ActivityRef> m_activities;
    QHash<QString, QList<qsizetype>> m_byHash;
    QHash<qint64, QList<qsizetype>> m_byPointCount;
    // By count, those without a known first time; by count and first time, the others.
    QHash<qint64, QList<qsizetype>> m_untimedByPointCount;
    QHash<std::pair<qint64, double>, QList<qsizetype>> m_byFirstPoint;
    QHash<double, QList<qsizetype>> m_tracklessByDate;
};

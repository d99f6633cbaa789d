#pragma once

#include "src/core/model/Track.h"

#include "platform/core/Object.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <any>
#include <memory>

class Activity;
class TarvikAthlete;
class TarvikBackgroundTask;

// What a target captures on the main thread when one of its tasks starts, for its worker to
// read instead of shared document objects (settings, decoded parameters, store contents).
class TarvikBackgroundTaskContext {
public:
    virtual ~TarvikBackgroundTaskContext() = default;
};

// The object that owns the data a task changes (the segment store, the zones distribution
// index). It computes one activity's result on the worker and applies it on the main thread
// while the worker waits.
class TarvikBackgroundTaskTarget {
public:
    virtual ~TarvikBackgroundTaskTarget() = default;

    // Main thread, when a task starts; null when the worker needs nothing beyond the task.
    virtual std::shared_ptr<const TarvikBackgroundTaskContext> backgroundTaskContext(const TarvikBackgroundTask& task)
    {
        (void)task;
        return nullptr;
    }
    // Worker thread. `activity` is the snapshot's detached copy and `track` was loaded for the
    // task; reads nothing of the document. An empty result means there is nothing to apply.
    virtual std::any processBackgroundTaskWithActivity(const Activity& activity, const TrackRef& track, qint32 type,
                                                       const QVariantMap& info, TarvikAthlete& athlete,
                                                       const TarvikBackgroundTaskContext* context) = 0;
    // Main thread, with a non-empty result and the document's own activity.
    virtual void applyBackgroundTaskResults(const std::any& results, Activity& activity, qint32 type,
                                            const QVariantMap& info) = 0;
};

// What the background processor needs of the document data root.
class TarvikBackgroundProcessorData {
public:
    virtual ~TarvikBackgroundProcessorData() = default;
    // The activities by unique id; taken once per task.
    virtual QHash<QString, platform::Ref<Activity>> activityIndex() const = 0;
    // Null once the activity is no longer in the document.
    virtual platform::Ref<Activity> activityWithId(const QString& uniqueId) const = 0;
    virtual TarvikAthlete& athlete() const = 0;
    // The segment store for types 0 and 2, the zones distribution index for type 1; null for
    // any other type.
    virtual TarvikBackgroundTaskTarget* backgroundTaskTarget(qint32 type) const = 0;
};

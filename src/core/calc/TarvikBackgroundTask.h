#pragma once

#include "src/core/calc/TarvikActivitySnapshots.h"

#include "platform/archive/Coding.h"

#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <vector>

class TarvikAthlete;
class TarvikBackgroundTaskContext;
class TarvikBackgroundTaskTarget;

// Task types and the targets that run them.
enum TarvikBackgroundTaskType : qint32 {
    TarvikBackgroundTaskTypeFindSegments = 0,
    TarvikBackgroundTaskTypeZonesIndexUpdate = 1,
    TarvikBackgroundTaskTypeUpdateSegmentMatches = 2,
};

// Work over some of a document's activities, run by the document's background processor
// one activity at a time. Its target makes it; the fields below the archived ones exist only
// while it runs and belong to the processor.
class TarvikBackgroundTask : public platform::Coding {
public:
    using Ref = std::shared_ptr<TarvikBackgroundTask>;

    TarvikBackgroundTask(qint32 type, QStringList activityIds, QVariantMap info);
    ~TarvikBackgroundTask() override;

    // The activities' unique ids in their order; none for an empty list.
    template <class Activities>
    static Ref backgroundTaskWithType(qint32 type, const Activities& activities, QVariantMap info)
    {
        QStringList ids;
        for (const auto& activity : activities)
            if (activity)
                ids.append(activity->uniqueId());
        return std::make_shared<TarvikBackgroundTask>(type, std::move(ids), std::move(info));
    }

    qint32 type() const { return m_type; }
    const QStringList& activityIds() const { return m_activityIds; }
    const QVariantMap& info() const { return m_info; }
    // The name of the log lines; empty for an unknown type.
    static QString nameForType(qint32 type);

    // ---- while running ----
    // The activities still to process, as captured when the task started; only the worker
    // reads them once the task runs.
    std::vector<TarvikActivitySnapshot>& resolvedActivities() { return m_resolvedActivities; }
    const std::shared_ptr<TarvikAthlete>& athleteClone() const { return m_athleteClone; }
    void setAthleteClone(std::shared_ptr<TarvikAthlete> athlete) { m_athleteClone = std::move(athlete); }
    // The document the snapshots see; kept while they live.
    const std::shared_ptr<TarvikActivitySnapshots>& snapshots() const { return m_snapshots; }
    void setSnapshots(std::shared_ptr<TarvikActivitySnapshots> snapshots) { m_snapshots = std::move(snapshots); }
    TarvikBackgroundTaskTarget* target() const { return m_target; }
    void setTarget(TarvikBackgroundTaskTarget* target) { m_target = target; }
    const std::shared_ptr<const TarvikBackgroundTaskContext>& context() const { return m_context; }
    void setContext(std::shared_ptr<const TarvikBackgroundTaskContext> context) { m_context = std::move(context); }
    // Set on the main thread, read by the worker before its first activity and after each.
    bool isCancelled() const { return m_cancelled.load(); }
    void cancel() { m_cancelled.store(true); }

    // Archive class "TarvikBackgroundTask", plain keyed coding: "type", "activityIds", "info".
    // A task whose type is no integer, whose ids are not all strings or whose info holds
    // anything but property-list values is refused (reads as nil).
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikBackgroundTask"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    qint32 m_type;
    QStringList m_activityIds;
    QVariantMap m_info;

    // The clone and the snapshots' document outlive the snapshots, which point at them.
    std::shared_ptr<TarvikAthlete> m_athleteClone;
    std::shared_ptr<TarvikActivitySnapshots> m_snapshots;
    std::vector<TarvikActivitySnapshot> m_resolvedActivities;
    TarvikBackgroundTaskTarget* m_target = nullptr;
    std::shared_ptr<const TarvikBackgroundTaskContext> m_context;
    std::atomic<bool> m_cancelled{false};
};

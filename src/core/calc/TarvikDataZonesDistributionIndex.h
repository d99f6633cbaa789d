#pragma once

#include "src/core/calc/TarvikBackgroundTask.h"
#include "src/core/calc/TarvikBackgroundTaskTarget.h"
#include "src/core/calc/TarvikDocumentZonesCounter.h"

#include <QHash>
#include <QList>
#include <QVariantList>
#include <optional>

class Activity;
class TarvikAthlete;
class TarvikDocumentVariableConfiguration;
class TarvikDocumentZones;

// Keys of one process-info entry (numbers) and of the type 1 task's info.
inline const QString kTarvikDataZonesDistributionIndexProcessInfoTypeKey =
    QStringLiteral("kTarvikDataZonesDistributionIndexProcessInfoTypeKey");
inline const QString kTarvikDataZonesDistributionIndexProcessInfoBasisKey =
    QStringLiteral("kTarvikDataZonesDistributionIndexProcessInfoBasisKey");
inline const QString kTarvikDataZonesDistributionBackgroundTaskConfigKey =
    QStringLiteral("kTarvikDataZonesDistributionBackgroundTaskConfigKey");
inline const QString kTarvikDataZonesDistributionBackgroundTaskProcessInfoKey =
    QStringLiteral("kTarvikDataZonesDistributionBackgroundTaskProcessInfoKey");

// The document's zone counts: per chart basis and chart type ("b:%ld/t:%ld"), each activity's
// zones counter by its unique id. History charts add them up instead of reading tracks; the
// counters are built when an activity is added and rebuilt by type 1 background tasks. Main
// thread only, apart from the worker side of the task protocol, which does not touch it.
class TarvikDataZonesDistributionIndex : public platform::Coding, public TarvikBackgroundTaskTarget {
public:
    using Ref = std::shared_ptr<TarvikDataZonesDistributionIndex>;
    using CounterRef = TarvikDocumentZonesCounter::Ref;
    using ActivityIndex = QHash<QString, CounterRef>;

    TarvikDataZonesDistributionIndex() = default;

    void reset() { m_index.clear(); }
    static QString indexKeyBasis(qint64 basis, qint64 type);
    // Null when missing and not to be made.
    ActivityIndex* activityIndexWithBasis(int basis, int type, bool shouldCreate);
    const ActivityIndex* activityIndexWithBasis(int basis, int type) const;
    const QHash<QString, ActivityIndex>& index() const { return m_index; }

    // Null without an activity index for the key; made empty and stored when missing and asked.
    CounterRef zonesCounterForActivity(const QString& activityId, int basis, int type, bool shouldCreate);
    CounterRef zonesCounterForActivity(const Activity& activity, int basis, int type, bool shouldCreate);
    CounterRef makeZonesCounterForActivity(const Activity& activity, int basis, int type);
    // NO without an activity index for the key.
    bool removeZonesCounterForActivity(const Activity& activity, int basis, int type);
    // Stores the counter under its own basis and type, or removes the activity's entry when it is empty.
    void applyZonesCounter(const CounterRef& counter, const QString& activityId);
    void applyCounters(const QList<CounterRef>& counters, const QString& activityId);
    void removeActivityWithId(const QString& activityId);

    // The activities' counters of that basis and type added up (a copy of the first found plus
    // the others); null when none has one. Any collection of activity pointers, in its order.
    template <class Activities>
    CounterRef accumulatedZonesCounterForActivities(const Activities& activities, int basis, int type) const
    {
        CounterRef sum;
        if (const ActivityIndex* counters = activityIndexWithBasis(basis, type))
            for (const auto& activity : activities)
                if (activity)
                    accumulate(sum, counters->value(activity->uniqueId()));
        return sum;
    }

    // Always YES: the index is written on every save.
    bool isDirty() const { return true; }
    void setIsDirty(bool) {}

    // ---- what to count (TarvikDataZonesDistributionIndexTasks.cpp) ----
    // Basis 0, then basis 1 of the type.
    static QVariantList processInfoForChartType(int type);
    static QVariantList processInfoForChartTypes(const QList<int>& types);
    // The type 1 task for the activities whose counters the change concerns (a changed zone
    // set, or all zone sets when null); null, with a log line, when there are none.
    template <class Activities>
    TarvikBackgroundTask::Ref makeBackgroundTaskForActivities(const Activities& activities,
                                                             const TarvikDocumentVariableConfiguration& configuration,
                                                             const QList<int>& distributionChartTypes,
                                                             const TarvikDocumentZones* changedZones) const
    {
        QList<const Activity*> pointers;
        for (const auto& activity : activities)
            if (activity)
                pointers.append(&*activity);
        return makeBackgroundTask(pointers, configuration, distributionChartTypes, changedZones);
    }
    // One counter per process-info entry whose chart type the activity has data for, empty or
    // not; none when no entry applies. `metricUnitsForDistance` unset reads the user's units.
    static std::optional<QList<CounterRef>> buildDistributionCountersForActivity(
        const Activity& activity, const TrackRef& track, const QVariantList& processInfo,
        const TarvikDocumentVariableConfiguration& configuration, const TarvikAthlete* athlete,
        std::optional<bool> metricUnitsForDistance = std::nullopt);
    // The synchronous path for an added activity: counts its loaded track and stores the result.
    void buildCountersForActivity(const Activity& activity, const TarvikDocumentVariableConfiguration& configuration,
                                  const QVariantList& processInfo, const TarvikAthlete* athlete);

    // ---- background task protocol (type 1) ----
    std::shared_ptr<const TarvikBackgroundTaskContext> backgroundTaskContext(const TarvikBackgroundTask& task) override;
    // The built counters as QList<CounterRef>, or nothing.
    std::any processBackgroundTaskWithActivity(const Activity& activity, const TrackRef& track, qint32 type,
                                               const QVariantMap& info, TarvikAthlete& athlete,
                                               const TarvikBackgroundTaskContext* context) override;
    void applyBackgroundTaskResults(const std::any& results, Activity& activity, qint32 type,
                                    const QVariantMap& info) override;

    // ---- archive (TarvikDataZonesDistributionIndexCoding.cpp) ----
    // Class "TarvikDataZonesDistributionIndex", secure coding, the dictionary under "index".
    // Anything but dictionaries, strings and zones counters in it is refused with the
    // platform's assertion exception.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDataZonesDistributionIndex"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // The index of a package part archived under `key`; an empty one (logged) when the part is
    // damaged, so that the document opens and the next index task rebuilds it.
    static Ref readFromArchive(const QByteArray& data, const QString& key = QStringLiteral("zdindex"));
    bool operator==(const TarvikDataZonesDistributionIndex& other) const;

private:
    static void accumulate(CounterRef& sum, const CounterRef& counter);
    TarvikBackgroundTask::Ref makeBackgroundTask(const QList<const Activity*>& activities,
                                                 const TarvikDocumentVariableConfiguration& configuration,
                                                 const QList<int>& distributionChartTypes,
                                                 const TarvikDocumentZones* changedZones) const;

    QHash<QString, ActivityIndex> m_index;
};

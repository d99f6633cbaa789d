#pragma once

#include "src/core/model/ActivityServices.h"
#include "src/core/model/ActivityTypeInfo.h"
#include "src/core/model/Track.h"

#include "platform/core/Object.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Activity;

// What a worker may read of one activity: a detached copy made on the main thread, which
// nothing else changes, its id, and a way to load its track.
struct TarvikActivitySnapshot {
    QString uniqueId;
    platform::Ref<const Activity> activity;
    // Runs on the worker: the activity's trackOrLoadedTrackData, null once the activity is gone.
    std::function<TrackRef()> loadTrack;
};

// Makes snapshots for one background task and is the document their copies see: the
// activity types are copies taken on the main thread, the athlete is the task's clone,
// and there is no track loader (a snapshot loads through its original). Made and filled
// on the main thread, read by one worker afterwards; must outlive its snapshots.
class TarvikActivitySnapshots final : public ActivityDocument {
public:
    explicit TarvikActivitySnapshots(TarvikAthlete* athleteClone);
    ~TarvikActivitySnapshots() override;
    TarvikActivitySnapshots(const TarvikActivitySnapshots&) = delete;
    TarvikActivitySnapshots& operator=(const TarvikActivitySnapshots&) = delete;

    // Main thread. Null when the activity cannot be copied (logged).
    std::optional<TarvikActivitySnapshot> snapshotOf(const platform::Ref<Activity>& activity);

    ActivityTrackLoader* trackCoordinator() override { return nullptr; }
    const ActivityEquipmentStore* equipment() const override { return nullptr; }
    TarvikAthlete* athlete() const override { return m_athlete; }
    TarvikDocumentPreferences* preferences() const override { return nullptr; }
    bool isLatestImportActivityId(const QString&) const override { return false; }
    const ActivityTypeDirectory* activityTypes() const override { return &m_types; }

private:
    class FrozenTypes final : public ActivityTypeDirectory {
    public:
        std::shared_ptr<ActivityTypeInfo> activityTypeForId(const QString& typeId) const override
        {
            return types.value(typeId);
        }
        QHash<QString, std::shared_ptr<ActivityTypeInfo>> types;
    };
    void freezeTypeOf(const Activity& activity);

    TarvikAthlete* m_athlete;
    FrozenTypes m_types;
};

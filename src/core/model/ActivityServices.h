#pragma once

#include "src/core/model/Track.h"

#include <QList>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// What an activity needs of the subsystems above the model. The activity calls
// these interfaces only; the library model, the calculations, the document data
// and the views implement them and install or inject them.

class Activity;
class ActivityTypeDirectory; // ActivityTypeInfo.h
class LapMetrics;
class TarvikAthlete;              // library model; passed through unchanged
class TarvikDocumentPreferences;  // library model; passed through unchanged

namespace platform {
class Image;
} // namespace platform


// Lazy track loading of one document (its own serial queue).
class ActivityTrackLoader {
public:
    virtual ~ActivityTrackLoader() = default;
    // Loads in the background; the track arrives through Activity::setTrack on the main thread.
    virtual void makeTrackAvailableForActivity(Activity& activity) = 0;
    // Loads on the calling thread and hands the track over before returning.
    virtual void makeTrackAvailableForActivityImmediately(Activity& activity) = 0;
    // The same for several activities; a loader may decode them side by side.
    virtual void makeTracksAvailableForActivitiesImmediately(const QList<Activity*>& activities)
    {
        for (Activity* activity : activities)
            makeTrackAvailableForActivityImmediately(*activity);
    }
    // Decodes on the calling thread without handing the track over; null when it cannot be loaded.
    virtual TrackRef loadTrackForActivityImmediately(Activity& activity) = 0;
    virtual void relinquishTrackForActivity(Activity& activity) = 0;
};

// The document's equipment store.
class ActivityEquipmentStore {
public:
    virtual ~ActivityEquipmentStore() = default;
    // The names of the known items, in id order, joined for display; none when no id is known.
    virtual std::optional<QString> makeEquipmentListForIds(const QStringList& equipmentIds) const = 0;
    // The ids of all parts of the items, found recursively, without the given ids.
    virtual QStringList findPartsOf(const QStringList& equipmentIds) const = 0;
    // The summed weight of the items in kg (estimated power); 0 for unknown ids.
    virtual double weightForEquipmentWithIds(const QStringList& equipmentIds) const
    {
        (void)equipmentIds;
        return 0.0;
    }
};

// The document data root as its activities see it.
class ActivityDocument {
public:
    virtual ~ActivityDocument() = default;
    virtual ActivityTrackLoader* trackCoordinator() = 0;
    virtual const ActivityEquipmentStore* equipment() const = 0;
    virtual TarvikAthlete* athlete() const = 0;
    virtual TarvikDocumentPreferences* preferences() const = 0;
    // Whether the latest import added the activity with this id.
    virtual bool isLatestImportActivityId(const QString& uniqueId) const = 0;
    virtual const ActivityTypeDirectory* activityTypes() const { return nullptr; }
    // The id of the type with that id or name (any letter case), without creating one.
    virtual std::optional<QString> activityTypeIdForIdOrName(const QString& idOrName) const
    {
        (void)idOrName;
        return std::nullopt;
    }
    virtual std::optional<QString> defaultActivityTypeId() const { return std::nullopt; }
    // The TarvikIntensityAssignment of the activity's type; 0 (none) without one.
    virtual int intensityAssignmentForActivity(const Activity& activity) const
    {
        (void)activity;
        return 0;
    }
    // The document's activity of a unique id; null when it has none.
    virtual std::shared_ptr<Activity> activityWithId(const QString& uniqueId) const
    {
        (void)uniqueId;
        return nullptr;
    }
};

// The calculations that fill an activity's summary, laps and power.
class ActivityCalculations {
public:
    virtual ~ActivityCalculations() = default;
    virtual void calculateProperties(Activity& activity, TarvikAthlete* athlete,
                                     TarvikDocumentPreferences* preferences, bool calculateEffort) = 0;
    virtual void calculateSimplifiedPropertiesUsingTrackData(Activity& activity, TarvikAthlete* athlete,
                                                             TarvikDocumentPreferences* preferences,
                                                             bool calculateEffort) = 0;
    virtual void updatePropertiesForLap(Activity& activity, LapMetrics& lap, TarvikAthlete* athlete) = 0;
    virtual void calculatePower(Activity& activity) = 0;
    virtual void resetPower(Activity& activity) = 0;
    virtual void addPowerSegments(Activity& activity) = 0;
    virtual void removePowerSegments(Activity& activity) = 0;
};

// Draws track thumbnails (the activity views).
class ActivityThumbnailRenderer {
public:
    virtual ~ActivityThumbnailRenderer() = default;
    // A null image for an empty track.
    virtual platform::Image thumbnailWithTrack(const Track& track, QSizeF size) = 0;
};

// Process-wide services, installed once at start-up (tests install doubles).
// Importers build activities on their own threads without a document, so these
// cannot come from the document. Until installed, the calculations do nothing
// and thumbnails are not drawn.
namespace ActivityServices {
// Shared, so that an installation on another thread cannot pull it away from a caller.
std::shared_ptr<ActivityCalculations> calculations();
void installCalculations(std::shared_ptr<ActivityCalculations> calculations);
std::shared_ptr<ActivityThumbnailRenderer> thumbnailRenderer();
void installThumbnailRenderer(std::shared_ptr<ActivityThumbnailRenderer> renderer);
} // namespace ActivityServices

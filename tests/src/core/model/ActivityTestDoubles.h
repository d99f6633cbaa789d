#pragma once

// Stand-ins for the services an activity calls on: a document with a track
// loader and an equipment store, and calculations that record what they were asked.

#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// Loads tracks from the activity's compressed cache or from stored track files.
class FakeTrackLoader : public ActivityTrackLoader {
public:
    QHash<QString, QByteArray> trackFiles; // by unique id
    QStringList requests;

    TrackRef load(Activity& activity)
    {
        if (activity.hasLegacyCompressedTrackCache())
            return activity.trackFromCompressedCache();
        if (trackFiles.contains(activity.uniqueId()))
            return Activity::trackFromTrackFileContents(trackFiles.value(activity.uniqueId()), activity.uniqueId());
        return nullptr;
    }
    void makeTrackAvailableForActivity(Activity& activity) override { requests << QStringLiteral("background"); (void)activity; }
    void makeTrackAvailableForActivityImmediately(Activity& activity) override
    {
        requests << QStringLiteral("immediately");
        if (TrackRef track = load(activity))
            activity.setTrack(track);
    }
    TrackRef loadTrackForActivityImmediately(Activity& activity) override
    {
        requests << QStringLiteral("copy");
        return load(activity);
    }
    void relinquishTrackForActivity(Activity&) override { requests << QStringLiteral("relinquish"); }
};

// Items by id with their direct parts.
class FakeEquipmentStore : public ActivityEquipmentStore {
public:
    QHash<QString, QString> names;
    QHash<QString, QStringList> parts;

    std::optional<QString> makeEquipmentListForIds(const QStringList& ids) const override
    {
        QStringList known;
        for (const QString& id : ids)
            if (names.contains(id))
                known << names.value(id);
        return known.isEmpty() ? std::nullopt : std::optional(known.join(QStringLiteral(", ")));
    }
    QStringList findPartsOf(const QStringList& ids) const override
    {
        QSet<QString> seen(ids.begin(), ids.end());
        QStringList found;
        QStringList pending = ids;
        while (!pending.isEmpty())
            for (const QString& part : parts.value(pending.takeFirst()))
                if (!seen.contains(part)) {
                    seen.insert(part);
                    found << part;
                    pending << part;
                }
        return found;
    }
};

class FakeDocument : public ActivityDocument {
public:
    FakeTrackLoader loader;
    FakeEquipmentStore store;
    QSet<QString> latestImport;

    ActivityTrackLoader* trackCoordinator() override { return &loader; }
    const ActivityEquipmentStore* equipment() const override { return &store; }
    TarvikAthlete* athlete() const override { return nullptr; }
    TarvikDocumentPreferences* preferences() const override { return nullptr; }
    bool isLatestImportActivityId(const QString& id) const override { return latestImport.contains(id); }
};

// Counts the calls; a lap gets its number of points as duration so tests can see it was computed.
class RecordingCalculations : public ActivityCalculations {
public:
    QStringList calls;

    void calculateProperties(Activity&, TarvikAthlete*, TarvikDocumentPreferences*, bool) override
    {
        calls << QStringLiteral("calculateProperties");
    }
    void calculateSimplifiedPropertiesUsingTrackData(Activity&, TarvikAthlete*, TarvikDocumentPreferences*,
                                                     bool) override
    {
        calls << QStringLiteral("calculateSimplified");
    }
    void updatePropertiesForLap(Activity&, LapMetrics& lap, TarvikAthlete*) override
    {
        lap.setDuration(double(lap.trackEndIndex() - lap.trackStartIndex()));
    }
    void calculatePower(Activity&) override { calls << QStringLiteral("calculatePower"); }
    void resetPower(Activity&) override { calls << QStringLiteral("resetPower"); }
    void addPowerSegments(Activity&) override { calls << QStringLiteral("addPowerSegments"); }
    void removePowerSegments(Activity&) override { calls << QStringLiteral("removePowerSegments"); }
};

// Installs recording calculations for the lifetime of a test.
struct ScopedCalculations {
    std::shared_ptr<RecordingCalculations> calculations = std::make_shared<RecordingCalculations>();
    ScopedCalculations() { ActivityServices::installCalculations(calculations); }
    ~ScopedCalculations() { ActivityServices::installCalculations(nullptr); }
};

// A track of `count` timed points along a line, one second apart.
inline Track lineTrack(int count, double start = 700000000.0)
{
    Track track;
    for (int i = 0; i < count; ++i)
        track.emplace_back(platform::Date(start + i), double(i), 47.0 + i * 0.001, 8.0 + i * 0.001, 400.0 + i,
                           TrackPointNumber(i * 10.0), TrackPointNumber(3.0), TrackPointNumber(),
                           TrackPointNumber(qint64(120 + i)), TrackPointNumber(), TrackPointNumber());
    return track;
}

// The activity as the package reader would read it back: summary only, track not loaded.
inline platform::Ref<Activity> packageRoundTrip(const platform::Ref<Activity>& activity)
{
    Activity::registerCoding();
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(activity));
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("Activity")}, data)
        .objectAs<Activity>();
}

// Same points in the same order: time stamps, coordinates, values, gears and flags.
inline bool sameTrack(const Track& first, const Track& second)
{
    if (first.size() != second.size())
        return false;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i].compare(second[i]) != platform::OrderedSame || first[i].pointFlags() != second[i].pointFlags())
            return false;
    return true;
}

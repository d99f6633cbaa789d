#pragma once

#include "src/core/model/Track.h"

#include "platform/core/Object.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class Activity;
class ActivityDocument;

// The kinds of data (channels) that no point of a track has, so that they are to be
// taken from other tracks. All set for an empty track.
struct TarvikActivityMergeInfo {
    quint8 mergeCoordinate = 1;
    quint8 mergeAltitude = 1;
    quint8 mergeDistance = 1;
    quint8 mergeSpeed = 1;
    quint8 mergeTemperature = 1;
    quint8 mergeHeartrate = 1;
    quint8 mergeCadence = 1;
    quint8 mergePower = 1;
    quint8 mergeVerticalOscillation = 1;
    quint8 mergeStanceTime = 1;
    quint8 mergeLeftRightBalance = 1;
    quint8 mergeGearInfo = 1;
    quint8 mergeSplits = 1;
    quint8 mergeStops = 1;

    // Clears the flags of what the point has; true once every flag is clear.
    bool takeNoteOfPoint(const TrackPoint& point);
    bool allClear() const;
    // Whether the track lacks the channel, and so may take it from others.
    bool lacksChannel(TrackPoint::Channel channel) const;
    // The same for every channel at once, one bit per channel (1 << channel).
    quint16 lackingChannels() const;
    quint8& flagOfChannel(TrackPoint::Channel channel);
};

// One activity taking part in a merge: its track (shared, never changed) and the
// position of the next point to consume on its own time line.
class TarvikActivityMergerItem {
public:
    explicit TarvikActivityMergerItem(platform::Ref<Activity> activity);
    static std::shared_ptr<TarvikActivityMergerItem> mergerItemWithActivity(platform::Ref<Activity> activity)
    {
        return std::make_shared<TarvikActivityMergerItem>(std::move(activity));
    }

    // Null when every point is consumed; else the point, and moves on to the next time-stamped one.
    const TrackPoint* consumeTrackPoint();
    QString description() const;

    const platform::Ref<Activity>& activity() const { return m_activity; }
    const TrackRef& track() const { return m_track; }
    double startOffset() const { return m_startOffset; }
    double timeIndex() const { return m_timeIndex; }
    qint64 trackIndex() const { return m_trackIndex; }
    TarvikActivityMergeInfo* mergeInfo() { return &m_mergeInfo; }

private:
    platform::Ref<Activity> m_activity;
    TrackRef m_track;
    double m_startOffset = 0.0;
    double m_timeIndex = 0.0;
    qint64 m_trackIndex = -1;
    TarvikActivityMergeInfo m_mergeInfo;
};

// Builds one track from the tracks of several recordings of one workout. The primary's
// points, time line, marks and data win; the others fill whole channels the primary has
// nowhere, aligned by the time since each one's own first time-stamped point. Sources
// are never changed: the merged track holds new points. One merge per object.
class TarvikActivityMerger {
public:
    using Item = std::shared_ptr<TarvikActivityMergerItem>;

    explicit TarvikActivityMerger(ActivityDocument* tarvikData) : m_tarvikData(tarvikData) {}

    // Empty, with no primary, for fewer than two activities with time-stamped points.
    Track mergeActivityTracks(const QList<platform::Ref<Activity>>& activities, bool loadTracks,
                              bool mergeBySelectionOrder, bool mergeByBestOrder, platform::Ref<Activity>* primaryActivity,
                              bool* didMergeData);
    // Tracks loaded for the merge, selection order.
    Track mergeActivityTracks(const QList<platform::Ref<Activity>>& activities, platform::Ref<Activity>* primaryActivity);

    ActivityDocument* tarvikData() const { return m_tarvikData; }
    bool trackPointAvailable() const;
    const std::vector<Item>& mergerItems() const { return m_mergerItems; }
    const TarvikActivityMergeInfo& mainInfo() const { return m_mainInfo; }

    static void determineDataToMergeWithItem(const TarvikActivityMergerItem& item, TarvikActivityMergeInfo* mergeInfo);

private:
    void prepareActivitiesForMerging(const QList<platform::Ref<Activity>>& activities, bool loadTracks,
                                     bool mergeBySelectionOrder, bool mergeByBestOrder);
    void logMergeInfo() const;
    void mergeTracks();
    TarvikActivityMergerItem* nextItem() const;
    void mergeTrackPoint(TarvikActivityMergerItem& item);
    void startTrackPointFromItem(TarvikActivityMergerItem& item);
    void updateWithDataFromPoint(const TrackPoint& point, bool primaryActivity);
    void cleanTrackPoint(TrackPoint& point) const;
    void finalizeCurrentTrackPoint();
    // The point being merged is the merged track's last: it is filled in place.
    TrackPoint& currentTrackPoint() { return m_mergedTrack.back(); }
    static bool trackPointContainsData(const TrackPoint& point);
    static void finalizedActivitiesAfterMerging(const QList<platform::Ref<Activity>>& activities, bool didLoadTracks);

    ActivityDocument* m_tarvikData;
    std::vector<Item> m_mergerItems;
    TarvikActivityMergerItem* m_primaryItem = nullptr;
    TarvikActivityMergeInfo m_mainInfo;
    quint16 m_lackingChannels = 0; // m_mainInfo's, read once per point
    Track m_mergedTrack;
    double m_currentTimeIndex = 0.0;
};

#pragma once

#include "src/core/calc/ActivityEffort.h"

#include "framework/controls/QZMarkerMetricsDrawer.h"
#include "platform/core/Ref.h"

#include <QString>
#include <optional>

class Activity;
class TarvikAthlete;
class TarvikSegmentMatchInfo;

// Which rows a metrics request asks for; the three requests below each pass their own set.
struct TarvikQuickMetricFlags {
    bool showDuration = false;
    bool showPace = false;
    bool showSpeed = false;
    bool showDistance = false;
    // Measure from the lower index rather than from the start of the track.
    bool relativeToPreviousMarker = false;
    bool showCoordinate = false;
    bool showTimeOfDay = false;
    bool showAltitude = false;
    bool showGradient = false;
    bool showHeartrate = false;
    bool showCadence = false;
    bool showPower = false;
    bool showCalories = false;
    bool showLapNumber = false;
};

// The metric rows of a stretch of an activity's track, of one track point, of a lap or of a
// segment match, for chart selections and map markers (drawn by QZMarkerMetricsDrawer). Each
// request starts a new list. Main thread.
class TarvikQuickMetricsController {
public:
    explicit TarvikQuickMetricsController(platform::Ref<TarvikAthlete> athlete);

    const platform::Ref<Activity>& activity() const { return m_activity; }
    void setActivity(platform::Ref<Activity> activity) { m_activity = std::move(activity); }
    const platform::Ref<TarvikAthlete>& athlete() const { return m_athlete; }
    void setAthlete(platform::Ref<TarvikAthlete> athlete) { m_athlete = std::move(athlete); }
    // A match with a positive rank adds its rank row to every request.
    const platform::Ref<TarvikSegmentMatchInfo>& matchInfo() const { return m_matchInfo; }
    void setMatchInfo(platform::Ref<TarvikSegmentMatchInfo> matchInfo) { m_matchInfo = std::move(matchInfo); }
    // The step distances of the activity's current track, when the caller has them (the chart's
    // cruncher does): long stretches then cost no geodesic distances. Ignored for a track of
    // another length; the caller drops it when the track changes.
    void setTrackStepDistances(SharedStepDistances steps) { m_stepDistances = std::move(steps); }

    // A stretch, or one point for equal indexes; the indexes may come in either order.
    QZMarkerMetrics quickMetricsFromIndex(qint64 fromIndex, qint64 toIndex, bool usePace);
    QZMarkerMetrics segmentQuickMetricsFromIndex(qint64 fromIndex, qint64 toIndex, bool usePace);
    // The lap that ends at the split point `index`, or everything up to it when absolute.
    QZMarkerMetrics lapMetricsAtIndex(qint64 index, bool absolute, bool usePace);

    // Appends the rows of the indexes; nothing when the loaded track lacks either index.
    void updateMetrics(qint64 fromIndex, qint64 toIndex, const TarvikQuickMetricFlags& flags);
    // One row with the metric's glyph (or its "am_" image); no text, no row.
    void addMetricNamed(const QString& name, const std::optional<QString>& value);
    void updateStaticText(const QString& text) { addMetricNamed(QString(), text); }

    const QZMarkerMetrics& metrics() const { return m_metrics; }

private:
    QZMarkerMetrics metricsWithFlags(qint64 fromIndex, qint64 toIndex, const TarvikQuickMetricFlags& flags);

    platform::Ref<Activity> m_activity;
    platform::Ref<TarvikAthlete> m_athlete;
    platform::Ref<TarvikSegmentMatchInfo> m_matchInfo;
    SharedStepDistances m_stepDistances;
    QZMarkerMetrics m_metrics;
};

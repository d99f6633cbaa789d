/*
 * Tests the quick-metrics rows of an activity stretch against one synthetic track whose values are
 * easy to compute. The fixture builds eleven points with lap ends, a stop and a gap, sets averages
 * on the activity, and hands the activity to the controller. Helpers turn each metric back into a
 * pair of metric name and text: they find the name whose symbol matches the row's glyph. The tests
 * then compare names and texts for single points, ranges, pace, laps, segments, ranks and
 * out-of-range indexes.
 */
#include "src/charts/TarvikQuickMetricsController.h"

#include "tests/src/core/calc/fixtures/CalculationDocument.h"

#include "src/core/calc/TarvikSegmentMatchInfo.h"
#include "src/core/calc/TrackStepDistances.h"

#include "framework/drawing/TarvikResources.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Hair space placed between a number and its unit, and around the slash of up/down pairs.
constexpr QChar kHairSpace(0x200A);

// Eleven points ten seconds apart, 50 m north each (5 m/s), climbing 5 m per point (10 %).
// Point 4 reads a heart rate of 19; laps end at points 3 and 7; point 8 is a stop followed by a
// minute without points.
struct QuickMetricsTrack {
    QuickMetricsTrack()
    {
        const platform::Date start = platform::Date::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));
        Track track;
        double seconds = 0.0;
        for (int i = 0; i <= 10; ++i) {
            const double metres = 50.0 * i;
            // Heart rate is 120 + i except 19 at point 4, cadence is 80 + i, and power is 200 +
            // 10·i. Point 6, for example, reads 126, 86 and 260.
            TrackPoint point(start.addingTimeInterval(seconds), 0.0, 47.0 + metres / 111195.0, 8.0, 100.0 + 5.0 * i,
                             100.0 + 5.0 * i, metres, 5.0, TrackPointNumber(), i == 4 ? 19 : 120 + i, 80 + i,
                             200 + 10 * i);
            point.setIsSplitPoint(i == 3 || i == 7);
            point.setIsStop(i == 8);
            track.push_back(std::move(point));
            // The 70-second step after the stop puts point 9 at 80 + 70 = 150 s and point 10 at
            // 160 s.
            seconds += i == 8 ? 70.0 : 10.0;
        }
        activity = document.adopt(Activity::activityWithTrack(std::move(track)));
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setTimeZoneName(QStringLiteral("UTC"));
        // The averages are set so that the heart rate, cadence and power rows can appear; without
        // an average heart rate the row is dropped.
        activity->setAverageHeartrate(125.0);
        activity->setAverageCadence(85.0);
        activity->setAveragePower(250.0);
        // Runs after the split and stop flags are set on the points.
        activity->updateTrackFlags();
        controller.setActivity(activity);
    }

    tarvik::test::CalculationDocument document;
    platform::Ref<Activity> activity;
    TarvikQuickMetricsController controller{nullptr};
};

// A row as the metric name its glyph stands for, and its text.
using Row = std::pair<QString, QString>;

// Each row's glyph is matched against the shared symbol table to recover its metric name. An
// unmatched glyph gives "?", and if two names share a glyph, the later one in the list wins.
QList<Row> rowsOf(const QZMarkerMetrics& metrics)
{
    const QHash<QString, QString>& symbols = TarvikResources::sharedResources().metricSymbols();
    static const QStringList names = {"laps",    "duration",  "totalDuration", "distance", "average",
                                      "speed",   "elevation", "gradient",      "time",     "heartrate",
                                      "calories", "cadence",  "power",         "power_effective", "energy",
                                      "segmentRank"};
    QList<Row> rows;
    for (const QZMarkerMetric& metric : metrics) {
        const QString symbol = metric.value(kQZMarkerMetricSymbolInfoKey).toString();
        QString name = QStringLiteral("?");
        for (const QString& candidate : names)
            if (symbols.value(candidate) == symbol)
                name = candidate;
        rows << Row(name, metric.value(QZMarkerMetricTextInfoKey).toString());
    }
    return rows;
}

QStringList namesOf(const QList<Row>& rows)
{
    QStringList names;
    for (const Row& row : rows)
        names << row.first;
    return names;
}

// Text of the first row with that name, or an empty string when there is none.
QString textOf(const QList<Row>& rows, const QString& name)
{
    for (const Row& row : rows)
        if (row.first == name)
            return row.second;
    return {};
}

QString withHairSpace(const char* value, const char* unit)
{
    return QString::fromUtf8(value) + kHairSpace + QString::fromUtf8(unit);
}

} // namespace

TEST(TarvikQuickMetricsController, OnePointGivesThatPointsValuesWithDurationAndDistanceFromTheStart)
{
    QuickMetricsTrack fixture;
    // With both indexes at 6, the row describes a single point.
    const QList<Row> rows = rowsOf(fixture.controller.quickMetricsFromIndex(6, 6, false));

    EXPECT_EQ(namesOf(rows), (QStringList{"duration", "distance", "speed", "elevation", "gradient", "time", "heartrate",
                                          "cadence", "power", "energy"}));
    // Six 10-second steps give 60 s, or 1:00 min. Six 50 m steps give 0.30 km. 5 m/s × 3.6 gives
    // 18.0 km/h. The elevation is 100 + 5·6 = 130 m, and 5 m of rise over 50 m is a 10 % gradient.
    EXPECT_EQ(textOf(rows, "duration"), withHairSpace("1:00", "min"));
    EXPECT_EQ(textOf(rows, "distance"), withHairSpace("0.30", "km"));
    EXPECT_EQ(textOf(rows, "speed"), withHairSpace("18.0", "km/h"));
    EXPECT_EQ(textOf(rows, "elevation"), withHairSpace("130", "m"));
    EXPECT_EQ(textOf(rows, "gradient"), withHairSpace("10.0", "%"));
    EXPECT_EQ(textOf(rows, "heartrate"), withHairSpace("126", "bpm"));
    EXPECT_EQ(textOf(rows, "cadence"), withHairSpace("86", "rpm"));
    EXPECT_EQ(textOf(rows, "power"), withHairSpace("260", "W"));
}

TEST(TarvikQuickMetricsController, IndexesGivenHighFirstMeasureTheSameStretch)
{
    QuickMetricsTrack fixture;
    const QList<Row> lowFirst = rowsOf(fixture.controller.quickMetricsFromIndex(1, 6, false));
    const QList<Row> highFirst = rowsOf(fixture.controller.quickMetricsFromIndex(6, 1, false));

    // Points 1 to 6 span 5 × 50 = 250 m. The climb is 130 − 105 = 25 m up and 0 m down.
    EXPECT_EQ(textOf(lowFirst, "distance"), withHairSpace("0.25", "km"));
    EXPECT_EQ(textOf(lowFirst, "elevation"),
              withHairSpace("25", "m") + kHairSpace + QChar('/') + kHairSpace + withHairSpace("0", "m"));
    EXPECT_EQ(namesOf(highFirst), namesOf(lowFirst));
    for (const Row& row : lowFirst)
        if (row.first != QStringLiteral("time"))
            EXPECT_EQ(textOf(highFirst, row.first), row.second) << row.first.toStdString();
    // The time of day is the point's at the second index.
    EXPECT_EQ(textOf(highFirst, "time"), textOf(rowsOf(fixture.controller.quickMetricsFromIndex(1, 1, false)), "time"));
    EXPECT_EQ(textOf(lowFirst, "time"), textOf(rowsOf(fixture.controller.quickMetricsFromIndex(6, 6, false)), "time"));

    // A step-distance table of the track measures the same; one of another track is not used.
    fixture.controller.setTrackStepDistances(std::make_shared<const TrackStepDistances>(*fixture.activity->track()));
    EXPECT_EQ(rowsOf(fixture.controller.quickMetricsFromIndex(1, 6, false)), lowFirst);
    // A three-point table does not fit the eleven-point track, so it is ignored and the rows stay
    // the same.
    fixture.controller.setTrackStepDistances(std::make_shared<const TrackStepDistances>(Track(3)));
    EXPECT_EQ(rowsOf(fixture.controller.quickMetricsFromIndex(1, 6, false)), lowFirst);
}

TEST(TarvikQuickMetricsController, RowsLeftOutForMissingOrRepeatedValues)
{
    QuickMetricsTrack fixture;
    // A heart rate of 19 is no reading.
    EXPECT_FALSE(namesOf(rowsOf(fixture.controller.quickMetricsFromIndex(4, 4, false))).contains("heartrate"));
    EXPECT_TRUE(namesOf(rowsOf(fixture.controller.quickMetricsFromIndex(5, 5, false))).contains("heartrate"));
    // Before the stop the elapsed time is the moving time; after it both show.
    EXPECT_FALSE(namesOf(rowsOf(fixture.controller.quickMetricsFromIndex(6, 6, false))).contains("totalDuration"));
    // Point 9 is 150 s, or 2:30, after the start; leaving out the 70-second gap gives 80 s, or
    // 1:20, of moving time.
    const QList<Row> afterStop = rowsOf(fixture.controller.quickMetricsFromIndex(9, 9, false));
    EXPECT_EQ(textOf(afterStop, "duration"), withHairSpace("1:20", "min"));
    EXPECT_EQ(textOf(afterStop, "totalDuration"), withHairSpace("2:30", "min"));
    // Without heart rate information on the activity there is no row either.
    fixture.activity->setAverageHeartrate(std::nullopt);
    EXPECT_FALSE(namesOf(rowsOf(fixture.controller.quickMetricsFromIndex(5, 5, false))).contains("heartrate"));
}

TEST(TarvikQuickMetricsController, PaceReplacesSpeed)
{
    QuickMetricsTrack fixture;
    const QList<Row> rows = rowsOf(fixture.controller.quickMetricsFromIndex(6, 6, true));
    EXPECT_FALSE(namesOf(rows).contains("speed"));
    // At 5 m/s a kilometre takes 1000 / 5 = 200 s, shown as 3:20 per kilometre.
    EXPECT_EQ(textOf(rows, "average"), withHairSpace("3:20", "m/km"));
}

TEST(TarvikQuickMetricsController, SegmentAndLapRequestsShowTheirOwnRows)
{
    QuickMetricsTrack fixture;
    // A segment range shows fewer rows than a plain range: no elevation, time, heart rate or
    // cadence.
    EXPECT_EQ(namesOf(rowsOf(fixture.controller.segmentQuickMetricsFromIndex(1, 6, false))),
              (QStringList{"duration", "distance", "speed", "gradient", "power", "energy"}));

    struct LapCase {
        qint64 index;
        bool absolute;
        const char* lap;
        const char* distance;
    };
    const QString part = fixture.document.types->activityTypeForId(QStringLiteral("Running"))->localizedActivityPartName();
    ASSERT_FALSE(part.isEmpty());
    // Laps end at points 3 and 7. Lap 2 runs from point 3 to point 7 (4 × 50 = 200 m), and lap 1
    // from 0 to 3 (150 m). The absolute case measures from the start, 7 × 50 = 350 m.
    for (const LapCase& lap : {LapCase{7, false, "2", "0.20"}, LapCase{3, false, "1", "0.15"},
                               LapCase{7, true, "2", "0.35"}}) {
        const QList<Row> rows = rowsOf(fixture.controller.lapMetricsAtIndex(lap.index, lap.absolute, false));
        EXPECT_EQ(namesOf(rows), (QStringList{"laps", "duration", "distance", "speed"})) << lap.index;
        EXPECT_EQ(textOf(rows, "laps"), part + QChar(' ') + QString::fromUtf8(lap.lap)) << lap.index;
        EXPECT_EQ(textOf(rows, "distance"), withHairSpace(lap.distance, "km")) << lap.index;
    }
}

TEST(TarvikQuickMetricsController, RankRowFollowsEveryRequestWhileARankedMatchIsSet)
{
    QuickMetricsTrack fixture;
    auto match = TarvikSegmentMatchInfo::matchInfoWithSegmentId(QStringLiteral("S1"), std::nullopt, 1, 6, 50.0, 250.0);
    match->setRank(3);
    fixture.controller.setMatchInfo(match);
    for (const QList<Row>& rows : {rowsOf(fixture.controller.quickMetricsFromIndex(1, 6, false)),
                                   rowsOf(fixture.controller.segmentQuickMetricsFromIndex(1, 6, false))}) {
        ASSERT_FALSE(rows.isEmpty());
        // A ranked match adds its rank as the last row of both plain and segment requests.
        EXPECT_EQ(rows.last(), Row("segmentRank", "#3"));
    }
    // A rank of 0 removes the row.
    match->setRank(0);
    EXPECT_FALSE(namesOf(rowsOf(fixture.controller.quickMetricsFromIndex(1, 6, false))).contains("segmentRank"));
}

TEST(TarvikQuickMetricsController, IndexesOutsideTheTrackOrNoTrackGiveNoRows)
{
    QuickMetricsTrack fixture;
    // The valid indexes are 0–10. A negative start, an end of 11, both at 11, or both negative
    // each give no rows.
    for (const auto& [from, to] : {std::pair<qint64, qint64>{-1, 3}, {3, 11}, {11, 11}, {-1, -1}})
        EXPECT_TRUE(fixture.controller.quickMetricsFromIndex(from, to, false).isEmpty()) << from << " " << to;
    fixture.activity->setTrack(nullptr);
    EXPECT_TRUE(fixture.controller.quickMetricsFromIndex(1, 3, false).isEmpty());
    // Without an activity, a lap request gives no rows either.
    fixture.controller.setActivity(nullptr);
    EXPECT_TRUE(fixture.controller.lapMetricsAtIndex(3, false, false).isEmpty());
}

TEST(TarvikQuickMetricsController, RowsWithoutGlyphTakeTheirImageOrNothing)
{
    TarvikQuickMetricsController controller(nullptr);
    controller.addMetricNamed(QStringLiteral("distance"), QStringLiteral("1 km"));
    controller.addMetricNamed(QStringLiteral("coordinate_empty"), QStringLiteral("8° E"));
    controller.addMetricNamed(QStringLiteral("speed"), std::nullopt);
    controller.updateStaticText(QStringLiteral("Note"));
    // After these calls three rows remain, and the third carries the static text.
    ASSERT_EQ(controller.metrics().size(), 3);
    EXPECT_EQ(controller.metrics()[0].value(kQZMarkerMetricSymbolInfoKey).toString(),
              TarvikResources::sharedResources().metricSymbols().value(QStringLiteral("distance")));
    // No image of that name exists: the row is text alone.
    EXPECT_EQ(controller.metrics()[1].keys(), QStringList{QZMarkerMetricTextInfoKey});
    EXPECT_EQ(controller.metrics()[2].value(QZMarkerMetricTextInfoKey).toString(), QStringLiteral("Note"));
}

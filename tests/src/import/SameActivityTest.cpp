/*
 * Checks that FIT, GPX and TCX exports of the same recording import to the same track. Each FIT
 * file is read as the reference, and each other export of it is read by the XML reader. Both must
 * have the same number of points and match point by point: time stamps exactly, coordinates within
 * 1e-6 degrees and altitude within 0.2. Heart rates must match wherever both points have one, and
 * more than half of the points must have one in both.
 */
#include "src/import/GarminFitImport.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <gtest/gtest.h>

using tarvik::test::readSample;


// One recorded activity exported by its services as FIT, GPX and TCX: every form gives the
// FIT file's track, point by point.
TEST(SameActivity, FITGPXAndTCXGiveTheSameTrack)
{
    TARVIK_REQUIRE_SAMPLES();
    // Each row is the recording's identifier, its FIT point count and the exports to compare with
    // it.
    const struct {
        const char* id;
        qint64 points;
        QStringList others;
    } activities[] = {
        {"4801048867", 5159, {"activity_4801048867.gpx", "4801048867_strava.gpx", "activity_4801048867.tcx"}},
        {"4078723797", 8357, {"activity_4078723797.gpx", "4078723797_strava.gpx"}},
    };
    for (const auto& [id, points, others] : activities) {
        TarvikDataImport fit;
        ASSERT_TRUE(importFitData(fit, readSample(QStringLiteral("same-activity/%1.fit").arg(id))));
        ASSERT_EQ(fit.data().countOfActivities(), 1);
        const Activity& reference = *fit.data().activities().first();
        // The FIT count is checked first, so a later mismatch points at the other export.
        ASSERT_EQ(reference.countOfTrack(), points);
        for (const QString& name : others) {
            SCOPED_TRACE(name.toStdString());
            TarvikDataImport other;
            ASSERT_TRUE(XMLImport::importXMLData(other, readSample(QStringLiteral("same-activity/") + name)));
            ASSERT_EQ(other.data().countOfActivities(), 1);
            const Activity& activity = *other.data().activities().first();
            ASSERT_EQ(activity.countOfTrack(), points);
            qint64 heartRates = 0;
            for (qint64 index = 0; index < points; ++index) {
                const TrackPoint& p = *reference.trackPointWithIndex(index);
                const TrackPoint& q = *activity.trackPointWithIndex(index);
                ASSERT_EQ(p.timeStamp(), q.timeStamp()) << index;
                ASSERT_NEAR(p.coordinate().latitude(), q.coordinate().latitude(), 1e-6) << index;
                ASSERT_NEAR(p.coordinate().longitude(), q.coordinate().longitude(), 1e-6) << index;
                ASSERT_NEAR(p.coordinate().altitude(), q.coordinate().altitude(), 0.2) << index;
                // Points where either file lacks a heart rate are skipped, not failed.
                if (p.heartrate().isPresent() && q.heartrate().isPresent()) {
                    ASSERT_EQ(p.heartrate().doubleValue(), q.heartrate().doubleValue()) << index;
                    ++heartRates;
                }
            }
            // Shows that heart rates were compared at all and are not missing from most of the
            // export.
            EXPECT_GT(heartRates, points / 2);
        }
    }
}

/*
 * Checks that TrackPointObservers writes values into a caller's vector of points by index and key
 * path. A change is reported only when an observer registered both that point and that key path,
 * and the token from addObserver later removes the registration.
 */
#include "src/core/model/TrackPointObservers.h"

#include <gtest/gtest.h>

TEST(TrackPointObservers, ReportsChangesOfTheObservedPointOnly)
{
    std::vector<TrackPoint> track(3);
    TrackPointObservers observers;
    QStringList seen;
    const auto token = observers.addObserver(
        1, {QStringLiteral("coordinate.isIgnored"), QStringLiteral("heartrate"), QStringLiteral("backupAvailable")},
        [&](qsizetype index, const QString& keyPath, const QVariant& value) {
            seen << QStringLiteral("%1 %2 %3").arg(index).arg(keyPath, value.toString());
        });
    observers.setValueForKeyPath(track, 1, true, QStringLiteral("coordinate.isIgnored"));
    observers.setValueForKeyPath(track, 1, qint64(140), QStringLiteral("heartrate"));
    observers.setValueForKeyPath(track, 1, 3.5, QStringLiteral("speed"));         // not observed
    observers.setValueForKeyPath(track, 2, qint64(150), QStringLiteral("heartrate")); // another point
    // Setting the backup is reported under backupAvailable, the key path the observer asked for,
    // with true as its value.
    observers.setValueForKeyPath(track, 1, QVariant::fromValue(track[1].makeBackup()), QStringLiteral("backup"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1 coordinate.isIgnored true"), QStringLiteral("1 heartrate 140"),
                                 QStringLiteral("1 backupAvailable true")}));
    EXPECT_TRUE(track[1].coordinate().isIgnored());
    // Changes that go unreported are still written, so point 2 holds heart rate 150.
    EXPECT_EQ(track[2].heartrate().integerValue(), 150);

    observers.removeObserver(token);
    EXPECT_FALSE(observers.isObserved(1));
    observers.setValueForKeyPath(track, 1, qint64(99), QStringLiteral("heartrate"));
    EXPECT_EQ(seen.size(), 3);
}

/*
 * Checks a marker's display defaults, that compareIndex orders markers by their index, and that
 * setting showCalories by key changes the property and notifies an observer with the new value.
 */
#include "src/core/model/TrackPointMarker.h"

#include <gtest/gtest.h>

TEST(TrackPointMarker, DefaultsOrderAndObservation)
{
    auto marker = TrackPointMarker::markerWithIndex(12);
    EXPECT_TRUE(marker->showDuration());
    EXPECT_TRUE(marker->showDistance());
    EXPECT_TRUE(marker->showAltitude());
    EXPECT_FALSE(marker->showPace());
    EXPECT_FALSE(marker->title().has_value());

    EXPECT_EQ(marker->compareIndex(TrackPointMarker(12)), platform::OrderedSame);
    EXPECT_EQ(marker->compareIndex(TrackPointMarker(13)), platform::OrderedAscending);
    EXPECT_EQ(marker->compareIndex(TrackPointMarker(-1)), platform::OrderedDescending);

    QVariant seen;
    auto observation = marker->observe(QStringLiteral("showCalories"), platform::ObservingOptionNew,
                                       [&](const platform::KeyValueChange& change) { seen = change.newValue; });
    marker->setValueForKey(true, QStringLiteral("showCalories"));
    EXPECT_TRUE(marker->showCalories());
    EXPECT_EQ(seen, QVariant(true));
    // Setting showCalories leaves the other switches as they were, so showPower keeps its default
    // of false.
    EXPECT_FALSE(marker->showPower());
}

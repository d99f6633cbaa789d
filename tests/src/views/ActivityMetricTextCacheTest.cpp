/*
 * Checks that ActivityMetricTextCache returns the same kept entry while nothing changes, and a new
 * entry after each change to an activity or to the unit preferences. Each new entry must hold the
 * same texts as a TarvikDataMetrics made fresh for the activity. The test switches the shared
 * preferences to metric units first and restores the saved units at the end.
 */
#include "ViewsTestDocument.h"

#include "framework/common/AppPreferences.h"
#include "src/core/calc/TarvikDataMetrics.h"
#include "src/core/model/WeatherData.h"
#include "src/views/ActivityMetricTextCache.h"

#include <functional>
#include <gtest/gtest.h>

using tarvik::test::ViewsTestDocument;

// Kept texts must be the ones a fresh formatting gives, whatever changed since they were made.
TEST(ActivityMetricTextCacheTest, KeptTextsAreTheFreshOnesAfterEveryChangeOfTheirInputs)
{
    ViewsTestDocument document;
    Activity& activity = *document.activities[0];
    ASSERT_TRUE(activity.weatherData());
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // AppPreferences is shared by every test, so the units are saved here and put back at the end.
    const qint64 unitOptions = preferences.unitOptions();
    preferences.setUnitOptions(kMetricUnitOptions);
    ActivityMetricTextCache cache;
    TarvikDataMetrics metrics;
    // Builds a new TarvikDataMetrics on each call, so its texts never come through the cache.
    const auto fresh = [&] {
        TarvikDataMetrics made;
        made.updateForActivityOrLap(activity);
        return made.metrics();
    };

    auto kept = cache.textsFor(activity, metrics);
    EXPECT_EQ(kept->texts, fresh());
    // Comparing the returned handles, not their texts, shows that the second call reused the kept
    // entry.
    EXPECT_EQ(cache.textsFor(activity, metrics), kept); // nothing changed: formatted once

    // The changes build on one another in order; the date one moves the activity one day (86400
    // seconds) later.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"distance", [&] { activity.setDistance(12345.0); }},
        {"duration", [&] { activity.setDuration(4000.0); }},
        {"heart rate", [&] { activity.setAverageHeartrate(151.0); }},
        {"location", [&] { activity.setLocation(QStringLiteral("Harbour")); }},
        {"date", [&] { activity.setDate(platform::Date(activity.date()->timeIntervalSinceReferenceDate() + 86400.0)); }},
        {"type", [&] { activity.setActivityTypeId(QStringLiteral("Biking")); }},
        {"temperature", [&] { activity.weatherData()->setTemperature(-3.0); }},
        {"units", [&] { preferences.setUnitOptions(0); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        const auto after = cache.textsFor(activity, metrics);
        // A different handle shows that the cache noticed the change instead of serving the old
        // entry.
        EXPECT_NE(after, kept) << name;
        EXPECT_EQ(after->texts, fresh()) << name;
        kept = after;
    }
    // After eight changes there is still one entry, so new texts replace the activity's entry
    // instead of piling up.
    EXPECT_EQ(cache.count(), 1);
    preferences.setUnitOptions(unitOptions);
}

/*
 * Tests the track drawing preferences: how the thickness is rounded and clamped, how the
 * decoration drives the three zone keys derived from it, the defaults and copy, an archive round
 * trip, and reading archives in older forms or with damaged values. Legacy cases are read by key
 * from one fixture file through legacy(), and ObservedValues records the values posted for a key.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentTrackPreferences.h"

#include "support/LogCapture.h"
#include "platform/core/Localization.h"

#include <cmath>

namespace {

using TrackPreferences = TarvikDocumentTrackPreferences;
const QString kTrackClass = QStringLiteral("TarvikDocumentTrackPreferences");

TrackPreferences::Ref legacy(const char* key)
{
    return fixtureCase<TrackPreferences>("preferences-track-legacy.archive", key, kTrackClass);
}

TEST(TrackPreferencesTest, ThicknessIsWholePointsFromTwoToTen)
{
    TrackPreferences preferences;
    EXPECT_EQ(preferences.trackThickness(), 6.0);
    // Thickness is rounded to a whole point, with halves going up, and then clamped to 2 through
    // 10: 1.4 gives 2, 6.5 gives 7, 2.5 gives 3, 12 gives 10, and NaN ends at 10.
    const std::pair<double, double> cases[] = {{1.4, 2}, {6.5, 7}, {12, 10}, {-3, 2}, {NAN, 10}, {2.5, 3}};
    for (const auto& [thickness, expected] : cases) {
        preferences.setTrackThickness(thickness);
        EXPECT_EQ(preferences.trackThickness(), expected) << thickness;
    }
    // Setting 6 first means the following 6.2 rounds to the value already held.
    preferences.setTrackThickness(6);
    ObservedValues observed(preferences, QStringLiteral("trackThickness"));
    preferences.setTrackThickness(6.2);
    EXPECT_EQ(preferences.trackThickness(), 6.0);
    EXPECT_TRUE(observed.values.isEmpty()) << "no change when the result is the same";
}

TEST(TrackPreferencesTest, DecorationDrivesTheThreeDerivedKeys)
{
    TrackPreferences preferences;
    ObservedValues primary(preferences, QStringLiteral("displaysPrimaryZones"));
    ObservedValues secondary(preferences, QStringLiteral("displaysSecondaryZones"));
    ObservedValues orientation(preferences, QStringLiteral("hasZonesOrientation"));
    // Each setDecoration posts all three keys even when a value stays the same, as the two true
    // values for primary zones show: 2 turns all three on, 3 keeps only the primary zones, and 0
    // turns them all off.
    for (int decoration : {2, 3, 0})
        preferences.setDecoration(decoration);
    EXPECT_EQ(primary.values, (QVariantList{true, true, false}));
    EXPECT_EQ(secondary.values, (QVariantList{true, false, false}));
    EXPECT_EQ(orientation.values, (QVariantList{true, false, false}));
}

TEST(TrackPreferencesTest, DefaultsAndCopy)
{
    auto preferences = std::make_shared<TrackPreferences>();
    EXPECT_TRUE(preferences->showDirection() && preferences->showMyMarkers() && preferences->showSplitMarkers());
    EXPECT_TRUE(preferences->showStopDuration() && preferences->showPeaks() && preferences->showSegments());
    EXPECT_FALSE(preferences->showStops() || preferences->absoluteSplitMetrics());
    EXPECT_EQ(preferences->numberOfPeaks(), 3);
    EXPECT_EQ(preferences->decoration(), 1);
    EXPECT_EQ(preferences->primaryZonesIndex(), 3);
    EXPECT_EQ(preferences->mapOverlayProviderIndex(), TrackPreferences::kNoOverlay);
    EXPECT_EQ(preferences->trackDrawingStyle(), 1u);
    EXPECT_EQ(preferences->trackOpacity(), 1.0);
    ASSERT_EQ(preferences->decorationStyles().size(), 4);
    EXPECT_EQ(preferences->decorationStyles()[3]->description(), platform::localized(QStringLiteral("TRACK-DECO:On Track")));

    // Values that differ from the defaults show that the copy carries them over, while the overlay
    // index stays at kNoOverlay.
    preferences->setNumberOfPeaks(5);
    preferences->setTrackThickness(9);
    preferences->setMapProviderIndex(4);
    const auto copy = preferences->copy();
    EXPECT_EQ(copy->mapOverlayProviderIndex(), TrackPreferences::kNoOverlay);
    EXPECT_EQ(copy->numberOfPeaks(), 5);
    EXPECT_EQ(copy->trackThickness(), 9.0);
    EXPECT_EQ(copy->mapProviderIndex(), 4);
    // The copy has its own style objects, yet it still archives to the same bytes.
    EXPECT_NE(copy->decorationStyles().first(), preferences->decorationStyles().first()) << "its own styles";
    EXPECT_EQ(plainArchive(copy), plainArchive(preferences));
}

TEST(TrackPreferencesTest, ArchiveRoundTrip)
{
    auto preferences = std::make_shared<TrackPreferences>();
    // Each setting is changed away from its default, so the archive comparison would notice any
    // key that is lost.
    preferences->setShowStops(true);
    preferences->setShowSegments(false);
    preferences->setDecoration(2);
    preferences->setDecorationOrientation(1);
    preferences->setSecondaryZonesIndex(5);
    preferences->setMapOverlayProviderIndex(2);
    preferences->setTrackDrawingStyle(3);
    preferences->setTrackOpacity(0.6);
    preferences->setCollapseSelectionMetrics(true);
    const auto read = roundTrip(preferences);
    ASSERT_TRUE(read);
    EXPECT_EQ(plainArchive(read), plainArchive(preferences));
    EXPECT_FALSE(read->showSegments());
    EXPECT_EQ(read->decoration(), 2);
    EXPECT_EQ(read->trackOpacity(), 0.6);

    // kNoOverlay also survives the archive.
    const auto overlayless = roundTrip(std::make_shared<TrackPreferences>());
    ASSERT_TRUE(overlayless);
    EXPECT_EQ(overlayless->mapOverlayProviderIndex(), TrackPreferences::kNoOverlay);
}

TEST(TrackPreferencesTest, OlderFormsOfAnotherWriter)
{
    // In the legacy form a zones index key sets both primary and secondary zones and wins over the
    // archived decoration: index 3 gives 3 and 0, while index 1 gives 1 and 3.
    const auto zones3 = legacy("zonesIndex3");
    ASSERT_TRUE(zones3);
    EXPECT_EQ(zones3->primaryZonesIndex(), 3);
    EXPECT_EQ(zones3->secondaryZonesIndex(), 0);
    EXPECT_EQ(zones3->decoration(), 1) << "the legacy key wins over the decoration";
    const auto zones1 = legacy("zonesIndex1");
    ASSERT_TRUE(zones1);
    EXPECT_EQ(zones1->primaryZonesIndex(), 1);
    EXPECT_EQ(zones1->secondaryZonesIndex(), 3);

    // Each older form of the map provider list maps to an index in today's list; an archive with
    // neither flags nor newer keys reads as 0.
    const std::pair<const char*, qint64> providers[] = {
        {"firstProviderList2", 3}, {"firstProviderList5", 0}, {"providerList32", 1}, {"providerList33", 4},
        {"withoutFlags", 0}};
    for (const auto& [key, index] : providers) {
        const auto read = legacy(key);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->mapProviderIndex(), index) << key;
    }

    const auto thin = legacy("thinAndClear");
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->trackOpacity(), 0.1);
    EXPECT_EQ(thin->trackThickness(), 2.0);
    EXPECT_EQ(thin->trackDrawingStyle(), 1u);

    // Without the newer flags, opacity, thickness and segments read as today's defaults, but stop
    // duration, overlay and peaks read as false, 0 and 0.
    const auto old = legacy("withoutFlags");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->trackOpacity(), 1.0);
    EXPECT_EQ(old->trackThickness(), 6.0);
    EXPECT_TRUE(old->showSegments());
    EXPECT_FALSE(old->showStopDuration());
    EXPECT_EQ(old->mapOverlayProviderIndex(), 0) << "kept as older versions read it";
    EXPECT_EQ(old->numberOfPeaks(), 0);
}

TEST(TrackPreferencesTest, DamagedValuesReadAsMissingKeys)
{
    // The log is captured so that the lines written while reading the damaged values, four of
    // them, can be counted.
    tarvik::test::LogCapture log;
    const auto read = fixtureCase<TrackPreferences>("preferences-damaged.archive", "trackWithStrings", kTrackClass);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->numberOfPeaks(), 0);
    EXPECT_EQ(read->trackOpacity(), 1.0);
    EXPECT_TRUE(read->showSegments());
    EXPECT_EQ(read->mapProviderIndex(), 3) << "a damaged newer provider key falls back to the older one";
    EXPECT_EQ(log.lines.size(), 4) << log.lines.join('\n').toStdString();
}

} // namespace

// The map's track manager follows the track settings and the zone sets of its configuration.
#include "TrackManagerTestSupport.h"

#include "platform/core/NotificationCenter.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/library/TarvikDocumentZone.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"

#include <algorithm>

namespace {

using tarvik::test::TrackManagerTest;

// The helpers reach the default configuration's track settings and zone sets and judge decoration
// by the colours on the map coordinates of the shown track.
class TrackManagerObservation : public TrackManagerTest {
protected:
    // Speed zones colour the track without an athlete's rates.
    void SetUp() override
    {
        TrackManagerTest::SetUp();
        trackSettings().setPrimaryZonesIndex(0);
        // With primary set 0 and secondary set 2, the first zone set used by neither is 1, which
        // the zone-change test relies on.
        trackSettings().setSecondaryZonesIndex(2);
    }
    TarvikDocumentTrackPreferences& trackSettings() const
    {
        return *variableConfiguration->defaultConfiguration()->trackConfiguration();
    }
    TarvikDocumentZones& zoneSet(qint64 index) const
    {
        return *variableConfiguration->defaultConfiguration()->zonesConfiguration()->zones()[qsizetype(index)];
    }
    bool anyDecorated(const platform::Ref<Activity>& activity) const
    {
        // This is true once any single map coordinate has a decoration colour and false for a
        // track with no coordinates.
        const auto& track = *info(activity)->track;
        return std::any_of(track.begin(), track.end(),
                           [](const auto& coordinate) { return coordinate->decorationColor().has_value(); });
    }
    void clearDecoration(const platform::Ref<Activity>& activity) const
    {
        // Wiping the colours means a later anyDecorated check only sees colouring done after this
        // point.
        for (const auto& coordinate : *info(activity)->track)
            coordinate->setDecorationColor(std::nullopt);
    }
};

TEST_F(TrackManagerObservation, DecorationTurnedOnLaterColoursTheTracksAlreadyShown)
{
    // With decoration off before the run is shown, the track comes up without colours.
    trackSettings().setDecoration(TarvikTrackDecorationNone);
    const auto activity = showTwoLapRun();
    EXPECT_FALSE(anyDecorated(activity));

    trackSettings().setDecoration(TarvikTrackDecorationBand);
    EXPECT_TRUE(anyDecorated(activity));
    // The map view's style preference holds the same setting as an int.
    EXPECT_EQ(view->preferences()->trackDecorationStyle(), int(TarvikTrackDecorationBand));

    // Off and on again, without new tracks: coloured again.
    trackSettings().setDecoration(TarvikTrackDecorationNone);
    // Without this wipe, the colours from the first switch-on would still satisfy the check below
    // even if switching on again did nothing.
    clearDecoration(activity);
    trackSettings().setDecoration(TarvikTrackDecorationBand);
    EXPECT_TRUE(anyDecorated(activity));
}

TEST_F(TrackManagerObservation, AZoneChangeDuringAnOptionChangeWaitsForItsEnd)
{
    trackSettings().setDecoration(TarvikTrackDecorationBand);
    const auto activity = showTwoLapRun();
    TarvikDocumentZones& zones = zoneSet(trackSettings().primaryZonesIndex());
    TarvikDocumentZone& zone = *zones.items().front();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();

    clearDecoration(activity);
    // Between the will-change and did-change notices a zone colour change leaves the track
    // uncoloured, and the change after did-change colours it again.
    center.post(kTarvikDocumentZonesWillChangeZonesOptionsNotificationName, &zones);
    zone.setColor(platform::Color::calibratedRGB(0.1, 0.2, 0.3));
    EXPECT_FALSE(anyDecorated(activity));
    center.post(kTarvikDocumentZonesDidChangeZonesOptionsNotificationName, &zones);
    zone.setColor(platform::Color::calibratedRGB(0.3, 0.2, 0.1));
    EXPECT_TRUE(anyDecorated(activity));

    // A zone set that colours nothing on the map changes nothing.
    clearDecoration(activity);
    qint64 unused = 0;
    // This starts at 0 and skips the primary and secondary indexes; with 0 and 2 from SetUp it
    // stops at 1, so a zone set at that index must exist.
    while (unused == trackSettings().primaryZonesIndex() || unused == trackSettings().secondaryZonesIndex())
        ++unused;
    zoneSet(unused).items().front()->setColor(platform::Color::calibratedRGB(0.5, 0.5, 0.5));
    EXPECT_FALSE(anyDecorated(activity));
}

TEST_F(TrackManagerObservation, MapSettingsFollowTheTrackSettingsAndTheMapsChoicesGoBack)
{
    showTwoLapRun();
    trackSettings().setShowDirection(false);
    EXPECT_FALSE(view->preferences()->showsDirectionMarkers());
    trackSettings().setTrackOpacity(0.5);
    EXPECT_DOUBLE_EQ(view->preferences()->trackAlpha(), 0.5);
    view->preferences()->setCollapseSelectionMetricMarker(true);
    EXPECT_TRUE(trackSettings().collapseSelectionMetrics());
}

} // namespace

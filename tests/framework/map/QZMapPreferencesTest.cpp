/*
 * Tests the map preferences: their defaults, the shared instance, choosing a provider by index or
 * name with change notifications, building text attributes, and the configuration button image.
 * The tests except the second each build their own instances. The first test expects no shared
 * instance, which holds only while nothing in the process has yet asked for one with true.
 */
#include "framework/map/QZMapPreferences.h"

#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

TEST(QZMapPreferencesTest, FreshPreferencesHaveTheDefaultsAndAreNeverShared)
{
    EXPECT_EQ(QZMapPreferences::sharedPreferences(false), nullptr);
    const QZMapPreferences first, second;
    // The default provider is the first in the list, Outdoors New.
    EXPECT_EQ(first.mapProvider(), first.mapProviders().value(0));
    EXPECT_EQ(first.mapProvider()->name(), QStringLiteral("Outdoors New"));
    EXPECT_EQ(first.mapOverlayProvider(), nullptr);
    // Each instance builds its own provider objects, so two fresh instances never hand out the
    // same pointer.
    EXPECT_NE(first.mapProvider(), second.mapProvider());
    EXPECT_EQ(first.trackThickness(), 6.0);
    EXPECT_EQ(first.trackDecorationStyle(), 1);
    EXPECT_EQ(first.effectiveTrackPointDensity(), 1.0);
    EXPECT_TRUE(first.continousZoom());
    EXPECT_EQ(first.minimumPulloutZoomFactor(), 4.0);
    EXPECT_EQ(first.metricUnitsKilometers(), QStringLiteral("km"));
    ASSERT_EQ(first.trackDecorationStyles().size(), 4);
    EXPECT_EQ(first.trackDecorationStyles().at(3), QZMapPreferenceIndexDescription::indexDescriptionWithName("On Track", 3));
    EXPECT_FALSE(first.diskCacheDisabled());
    // A fresh instance has an empty user agent and a tile counter maximum of 0.
    EXPECT_TRUE(first.userAgent().isEmpty());
    EXPECT_EQ(first.mapInfoTileCounterMax(), 0);
}

TEST(QZMapPreferencesTest, SharedPreferencesAreMadeOnlyWhenAsked)
{
    // Passing true creates the instance on the first call. Later calls with either flag return
    // that same object.
    const std::shared_ptr<QZMapPreferences> made = QZMapPreferences::sharedPreferences(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(QZMapPreferences::sharedPreferences(false), made);
    EXPECT_EQ(QZMapPreferences::sharedPreferences(true), made);
}

TEST(QZMapPreferencesTest, ProviderChoiceByIndexAndName)
{
    QZMapPreferences preferences;
    int changes = 0;
    const platform::KeyValueObservation observation =
        preferences.observe(QStringLiteral("mapProvider"), 0, [&](const platform::KeyValueChange&) { ++changes; });

    // Both -1 and the list size are out of range. They are ignored, leaving index 0 and sending no
    // notification.
    for (qsizetype bad : {qsizetype(-1), preferences.mapProviders().size()})
        preferences.setCurrentMapProviderByIndex(bad);
    EXPECT_EQ(preferences.currentMapProviderIndex(), 0);
    preferences.setCurrentMapProviderByIndex(0); // already current: no notification
    EXPECT_EQ(changes, 0);
    // Index 5 is OpenStreetMap, the sixth provider in the built-in list.
    preferences.setCurrentMapProviderByIndex(5);
    EXPECT_EQ(preferences.mapProvider()->name(), QStringLiteral("OpenStreetMap"));
    EXPECT_EQ(changes, 1);
    preferences.setMapProviderNamed(QStringLiteral("OpenStreetMap")); // set again even when current
    EXPECT_EQ(changes, 2);
    // An unknown name changes nothing, so index 5 stays current.
    preferences.setMapProviderNamed(QStringLiteral("No Such Map"));
    EXPECT_EQ(preferences.currentMapProviderIndex(), 5);

    preferences.setCurrentMapOverlayProviderByIndex(2);
    EXPECT_EQ(preferences.mapOverlayProvider()->name(), QStringLiteral("Waymarked:MTB"));
    EXPECT_EQ(preferences.currentMapOverlayProviderIndex(), 2);
    // Overlays differ from providers: an out-of-range index clears the overlay to null and -1
    // instead of being ignored. Setting index 2 first in each round shows that the clearing really
    // happens.
    for (qsizetype bad : {qsizetype(-1), preferences.mapOverlayProviders().size()}) {
        preferences.setCurrentMapOverlayProviderByIndex(2);
        preferences.setCurrentMapOverlayProviderByIndex(bad);
        EXPECT_EQ(preferences.mapOverlayProvider(), nullptr);
        EXPECT_EQ(preferences.currentMapOverlayProviderIndex(), -1);
    }
}

TEST(QZMapPreferencesTest, TextAttributesFollowTheirArguments)
{
    using P = QZMapPreferences;
    // With all three flags off, no paragraph style is made and kern is 0. An empty colour still
    // gives a foreground colour.
    const platform::TextAttributes plain = P::textAttributesWithSize(11, false, false, false, platform::Color());
    EXPECT_FALSE(plain.paragraphStyle);
    EXPECT_EQ(plain.kern, 0.0);
    EXPECT_TRUE(plain.foregroundColor); // the palette's label colour
    // These flags add a paragraph style that truncates at the tail with natural alignment.
    const platform::TextAttributes truncating = P::textAttributesWithSize(11, true, true, false, platform::Color());
    ASSERT_TRUE(truncating.paragraphStyle);
    EXPECT_EQ(truncating.paragraphStyle->lineBreakMode, platform::LineBreakMode::TruncateTail);
    EXPECT_EQ(truncating.paragraphStyle->alignment, platform::TextAlignment::Natural);
    // An explicit alignment wins over centring.
    const platform::TextAttributes left = P::textAttributesWithSize(11, false, false, true, platform::Color(), 0, -0.4);
    ASSERT_TRUE(left.paragraphStyle);
    EXPECT_EQ(left.paragraphStyle->alignment, platform::TextAlignment::Left);
    EXPECT_EQ(left.kern, -0.4);

    const QZMapPreferences preferences;
    const double small = platform::Font::smallSystemFontSize();
    // Bubble text is exactly 0.9 times the small system size, while the 0.8-sized heading is
    // truncated to whole points.
    EXPECT_DOUBLE_EQ(preferences.markerBubbleNormalTextAttributes().effectiveFont().pointSize(), small * 0.9);
    EXPECT_EQ(preferences.markerInfoOverlayHeadingAttributes().effectiveFont().pointSize(), std::trunc(small * 0.8));
    EXPECT_EQ(preferences.markerPlacesClusterAttributes().paragraphStyle->alignment, platform::TextAlignment::Center);
    // The cluster attributes are centred, and the cluster shadow has no attributes.
    EXPECT_FALSE(preferences.markerPlacesClusterShadowAttributes());
}

TEST(QZMapPreferencesTest, ConfigurationImageFromResourcesUntilOneIsSet)
{
    QZMapPreferences preferences;
    // Before any image is set, one is loaded from the resources, so the result is not null.
    EXPECT_FALSE(preferences.configurationButtonImage().isNull());
    const platform::Image own(QSizeF(3, 3));
    preferences.setConfigurationButtonImage(own);
    EXPECT_EQ(preferences.configurationButtonImage().size(), QSizeF(3, 3));
}

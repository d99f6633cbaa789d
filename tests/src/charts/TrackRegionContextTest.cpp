// The region context of a clicked map coordinate, from the shipped place index.
#include "TrackManagerTestSupport.h"

#include "framework/map/QZMapCountryCode.h"
#include "framework/map/QZMapCountryIndex.h"
#include "platform/core/Localization.h"
#include "src/charts/TrackRegionContext.h"

namespace {

using tarvik::test::TrackManagerTest;

// These coordinates are Munich, which lies inside a country, and a point in the open Pacific,
// which has no country.
const Ref<QZMapCoordinate> kMunich = QZMapCoordinate::mapCoordinateWithLatitude(48.1372, 11.5756);
const Ref<QZMapCoordinate> kPacific = QZMapCoordinate::mapCoordinateWithLatitude(-20.0, -140.0);

// The localized name of the "DEU" entry lets the expected paths follow the current localization
// without spelling it out.
QString germany() { return QZMapCountryIndex::countryISOIndex().value(QStringLiteral("DEU"))->localizedName(); }

TEST(TrackRegionContext, MunichHasCountryDivisionCityAndItsPath)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    ASSERT_TRUE(index);
    // The two trailing arguments mean no shift key and no click frame.
    const QVariantMap info = trackRegionContextInfo(index, kMunich, false, std::nullopt);

    EXPECT_EQ(info.value(kTrackViewManagementControllerCoordinateContextInfoKey).value<Ref<QZMapCoordinate>>(), kMunich);
    EXPECT_EQ(info.value(kTrackViewManagementControllerRegionCountryCodeContextInfoKey).toString(), "DEU");
    EXPECT_EQ(info.value(kTrackViewManagementControllerRegionDivisionContextInfoKey).toString(), "Bayern");
    EXPECT_EQ(info.value(kTrackViewManagementControllerRegionCityContextInfoKey).toString(), QString::fromUtf8("München"));
    // The path runs from city to division to country, joined by the localized separator.
    const QString separator = platform::localized(QStringLiteral("UI:OSX:Label:Region-Path:Sentence:,"));
    const QString path = QString::fromUtf8("München") + separator + "Bayern" + separator + germany();
    EXPECT_EQ(info.value(kTrackViewManagementControllerRegionDisplayNameContextInfoKey).toString(), path);
    // The status text names the city's distance after the path.
    const QString status = info.value(kTrackViewManagementControllerRegionStatusTextContextInfoKey).toString();
    // Only the shape of the status is checked: the path, then " (", and a closing ")" at the end.
    // The distance text itself varies.
    EXPECT_TRUE(status.startsWith(path + " (")) << status.toStdString();
    EXPECT_TRUE(status.endsWith(")")) << status.toStdString();
    // No frame was passed, so no window frame key appears.
    EXPECT_FALSE(info.contains(kTrackViewManagementControllerWindowFrameContextInfoKey));

    // Shift asks for the coordinate itself.
    const QVariantMap shifted = trackRegionContextInfo(index, kMunich, true, std::nullopt);
    // With shift, the status prints latitude and longitude with six decimals each. The display
    // name is still filled in.
    EXPECT_EQ(shifted.value(kTrackViewManagementControllerRegionStatusTextContextInfoKey).toString(),
              "Lat 48.137200; Lon: 11.575600");
    EXPECT_EQ(shifted.value(kTrackViewManagementControllerRegionDisplayNameContextInfoKey).toString(), path);
}

TEST(TrackRegionContext, AtSeaOnlyTheCoordinateAndTheFrame)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    ASSERT_TRUE(index);
    const QRectF frame(10, 20, 30, 30);
    const QVariantMap info = trackRegionContextInfo(index, kPacific, false, frame);
    // QVariantMap returns its keys in sorted order, so this comparison also relies on how the two
    // key constants sort.
    EXPECT_EQ(info.keys(), (QStringList{kTrackViewManagementControllerCoordinateContextInfoKey,
                                        kTrackViewManagementControllerWindowFrameContextInfoKey}));
    EXPECT_EQ(info.value(kTrackViewManagementControllerWindowFrameContextInfoKey).toRectF(), frame);

    const QVariantMap shifted = trackRegionContextInfo(index, kPacific, true, std::nullopt);
    EXPECT_EQ(shifted.value(kTrackViewManagementControllerRegionStatusTextContextInfoKey).toString(),
              "Lat -20.000000; Lon: -140.000000");
    // At sea with shift, the status holds the coordinate, but there is no display name.
    EXPECT_FALSE(shifted.contains(kTrackViewManagementControllerRegionDisplayNameContextInfoKey));
    // Without an index nothing but the coordinate is known.
    EXPECT_EQ(trackRegionContextInfo(nullptr, kMunich, false, std::nullopt).keys(),
              QStringList{kTrackViewManagementControllerCoordinateContextInfoKey});
}

TEST(TrackRegionContext, DisplayNameNeedsACountry)
{
    const auto country = QZMapCountryIndex::countryISOIndex().value(QStringLiteral("DEU"));
    const QString separator = platform::localized(QStringLiteral("UI:OSX:Label:Region-Path:Sentence:,"));
    // Without a country the result is nullopt. Without a division the city is dropped as well,
    // leaving only the country.
    EXPECT_EQ(trackRegionDisplayName(QStringLiteral("Ulm"), QStringLiteral("Bayern"), country.get()),
              "Ulm" + separator + "Bayern" + separator + germany());
    EXPECT_EQ(trackRegionDisplayName(std::nullopt, QStringLiteral("Bayern"), country.get()),
              "Bayern" + separator + germany());
    EXPECT_EQ(trackRegionDisplayName(QStringLiteral("Ulm"), std::nullopt, country.get()), germany());
    EXPECT_EQ(trackRegionDisplayName(QStringLiteral("Ulm"), QStringLiteral("Bayern"), nullptr), std::nullopt);
}

// This fixture reuses TrackManagerTest as it is, which supplies the manager used below.
class TrackManagerRegion : public TrackManagerTest {};

TEST_F(TrackManagerRegion, TheWindowFrameIsASquareAroundTheClickedPoint)
{
    // A click at (200, 100) gives a 30 by 30 square reaching 15 on each side: (185, 85, 30, 30).
    const QVariantMap info = manager->regionInformationContextInfoForCoordinate(kMunich, false, QPointF(200, 100));
    EXPECT_EQ(info.value(kTrackViewManagementControllerWindowFrameContextInfoKey).toRectF(),
              QRectF(185, 85, 30, 30));
    EXPECT_EQ(info.value(kTrackViewManagementControllerRegionCountryCodeContextInfoKey).toString(), "DEU");

    // Handed to activities without a track: the region and the coordinate as their location.
    auto activity = std::make_shared<Activity>();
    // The static setter copies the country code, division and city, and takes the clicked
    // coordinate as the start location.
    TrackViewManagementController::setActivitiesRegionInfo({activity}, info);
    EXPECT_EQ(activity->regionInfoCountryCode(), QStringLiteral("DEU"));
    EXPECT_EQ(activity->regionInfoDivision(), QStringLiteral("Bayern"));
    EXPECT_EQ(activity->regionInfoCity(), QString::fromUtf8("München"));
    ASSERT_TRUE(activity->startLocation());
    EXPECT_NEAR(activity->startLocation()->latitude(), 48.1372, 1e-9);
}

} // namespace

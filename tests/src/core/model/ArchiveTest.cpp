// Archives of coordinates, boxes, points, markers, weather and best-effort records.
#include "src/core/model/ActivitySegment.h"
#include "src/core/model/GeoCoordinateCoding.h"
#include "src/core/model/TrackPointCoding.h"
#include "src/core/model/TrackPointMarker.h"
#include "src/core/model/WeatherData.h"

#include "support/TestData.h"
#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/archive/PropertyList.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cmath>

using platform::CodedValue;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

// Stores the value as the archive's root object. Every decoder below reads it back with the key
// "root".
QByteArray archivedRoot(const CodedValue& root)
{
    return KeyedArchiver::archivedData(root);
}

// The key dictionary of the root object, as the archive holds it.
QVariantMap rootKeys(const QByteArray& data)
{
    // The archive is a property list: "$objects" holds every encoded object, and "$top" maps
    // "root" to a UID that indexes into it.
    const QVariantMap plist = platform::PropertyList::read(data).toMap();
    const QVariantList objects = plist.value(QStringLiteral("$objects")).toList();
    const QVariant top = plist.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"));
    QVariantMap keys = objects.at(qsizetype(top.value<platform::PlistUID>().value)).toMap();
    // Removing the class reference leaves only the keys the object wrote, so tests can compare the
    // key list directly.
    keys.remove(QStringLiteral("$class"));
    return keys;
}

// Sets almost every channel, plus gear, flags and the ignored coordinate flag, so a round trip
// exercises each key a point can write.
TrackPoint fullArchivePoint()
{
    TrackPoint point(platform::Date(600000000.5), 0.5, 47.3769, 8.5417, 408.25, 410.5, 1234.567, 3.456, 18.25, 150,
                     88.5, 245);
    point.setVerticalOscillation(85.5);
    point.setStanceTime(240);
    point.setLeftRightBalance(49.5);
    point.setGearInfoFrontNumber(2, 50, 7, 17);
    point.setPointFlags(5);
    // coordinate() returns a reference, so this marks the point's own coordinate as ignored.
    point.coordinate().setIsIgnored(true);
    // The backup is taken after all setters have run, so it carries the same values; the
    // round-trip test relies on this when it compares the backup to the point.
    point.setBackup(std::make_unique<TrackPoint>(point.makeBackup()));
    return point;
}

TrackPoint roundTrip(const TrackPoint& point)
{
    // value() throws if decoding yields no point, which fails the calling test.
    auto coder = KeyedUnarchiver::create(archivedRoot(codedValue(point)));
    return decodeTrackPointForKey(*coder, QStringLiteral("root")).value();
}

// A marker as an older writer left it: an index and an empty title, no switches.
struct BareMarker : platform::Coding {
    QString codingClassName() const override { return QStringLiteral("TrackPointMarker"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeInteger(7, QStringLiteral("index"));
        coder.encodeObject(QString(""), QStringLiteral("title"));
    }
};

} // namespace

TEST(GeoCoordinateArchive, WritesOnlyNonZeroNumbers)
{
    // A default coordinate writes only "GD"; every other field is zero and is left out.
    EXPECT_EQ(rootKeys(archivedRoot(codedValue(GeoCoordinate()))).keys(), QStringList{QStringLiteral("GD")});
    // NaN is not equal to zero, so a NaN latitude is written.
    GeoCoordinate nanLatitude(std::nan(""), 0, 0, 0);
    EXPECT_EQ(rootKeys(archivedRoot(codedValue(nanLatitude))).keys(),
              (QStringList{QStringLiteral("GD"), QStringLiteral("latitude")}));

    GeoCoordinate coordinate(47.5, -8.25, 400.0, 0.0);
    coordinate.setIsIgnored(true);
    auto coder = KeyedUnarchiver::create(archivedRoot(codedValue(coordinate)));
    EXPECT_EQ(decodeGeoCoordinateForKey(*coder, QStringLiteral("root")), coordinate);
    // Read as keys of an object (not as a stored archive), a missing key is no coordinate.
    KeyedUnarchiver keys(archivedRoot(codedValue(coordinate)));
    EXPECT_FALSE(decodeGeoCoordinateForKey(keys, QStringLiteral("missing")).has_value());
}

TEST(GeoMapExtentsArchive, RoundTripAndMissingCorner)
{
    const GeoMapExtents extents(GeoCoordinate(47.0, 8.0, 0, 300), GeoCoordinate(48.0, 9.0, 0, 900));
    auto coder = KeyedUnarchiver::create(archivedRoot(codedValue(extents)));
    EXPECT_EQ(decodeGeoMapExtentsForKey(*coder, QStringLiteral("root")), extents);

    // A list of boxes, as activity groups keep them.
    const CodedValue list = CodedValue::array({codedValue(extents), codedValue(GeoMapExtents())});
    auto listCoder = KeyedUnarchiver::create(archivedRoot(list));
    const auto boxes = decodeArrayOfGeoMapExtentsForKey(*listCoder, QStringLiteral("root"));
    ASSERT_TRUE(boxes.has_value());
    EXPECT_EQ(boxes->size(), 2);
    EXPECT_FALSE(boxes->at(1).isValid());
    // A coordinate is not a box.
    auto wrong = KeyedUnarchiver::create(archivedRoot(codedValue(GeoCoordinate(1, 2, 0, 0))));
    // Decoding a coordinate object as a box throws instead of returning an empty result.
    EXPECT_THROW(decodeGeoMapExtentsForKey(*wrong, QStringLiteral("root")), platform::Exception);
}

TEST(TrackPointArchive, FullPointRoundTrips)
{
    const TrackPoint point = fullArchivePoint();
    const TrackPoint back = roundTrip(point);
    EXPECT_EQ(back.compare(point), platform::OrderedSame);
    EXPECT_EQ(back.timeStamp(), point.timeStamp());
    EXPECT_EQ(back.timeStampOffset(), 0.5);
    EXPECT_EQ(back.coordinate(), point.coordinate()); // the ignored flag too
    EXPECT_EQ(back.pointFlags(), 5);
    ASSERT_TRUE(back.backupAvailable());
    EXPECT_EQ(back.backup()->compare(point), platform::OrderedSame);
    // Checks each channel by index, so a channel added later is covered without editing the test.
    for (int index = 0; index < TrackPoint::kChannelCount; ++index) {
        const auto channel = TrackPoint::Channel(index);
        EXPECT_EQ(back.value(channel), point.value(channel)) << index; // kind included
    }
    EXPECT_EQ(back.newHashableString(), point.newHashableString());
}

TEST(TrackPointArchive, WritesPresentValuesOnlyAndKeepsIntegersApart)
{
    // Only heartrate and speed are set. The key list shows that coordinate, pointFlags and
    // timeStamp are written even for a default point.
    TrackPoint sparse;
    sparse.setHeartrate(150);
    sparse.setSpeed(3.0);
    const QVariantMap keys = rootKeys(archivedRoot(codedValue(sparse)));
    // The integer heartrate is stored under "nheartrate", and the floating speed under "speed".
    EXPECT_EQ(keys.keys(), (QStringList{QStringLiteral("coordinate"), QStringLiteral("nheartrate"),
                                         QStringLiteral("pointFlags"), QStringLiteral("speed"),
                                         QStringLiteral("timeStamp")}));
    const TrackPoint back = roundTrip(sparse);
    EXPECT_TRUE(back.heartrate().isInteger());
    EXPECT_FALSE(back.speed().isInteger());
    // The point never got a timestamp, so none comes back despite the "timeStamp" key.
    EXPECT_FALSE(back.timeStamp().has_value());
    EXPECT_FALSE(back.distance().isPresent());
}

TEST(TrackPointArchive, ReadsOlderForms)
{
    // This fixture holds a two-point track written in older key forms under "legacy" and a single
    // point in the current form under "current".
    QFile file(tarvik::test::fixturePath(QStringLiteral("model/points.archive")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto coder = KeyedUnarchiver::create(file.readAll());
    ASSERT_TRUE(coder);
    const auto legacy = decodeTrackForKey(*coder, QStringLiteral("legacy"));
    ASSERT_TRUE(legacy.has_value());
    ASSERT_EQ(legacy->size(), 2u);

    const TrackPoint& first = legacy->at(0);
    GeoCoordinate expected(47.25, 8.5, 412.5, 410.0);
    expected.setIsIgnored(true);
    EXPECT_EQ(first.coordinate(), expected);
    EXPECT_FALSE(first.heartrate().isPresent()); // 15 is below 20
    EXPECT_FALSE(first.cadence().isPresent());   // -1
    EXPECT_EQ(first.power().integerValue(), 210);
    // The older form stored stop and split as separate booleans, and the reader merges them into
    // flag value 5.
    EXPECT_EQ(first.pointFlags(), 5);            // stop and split from the booleans
    EXPECT_EQ(first.leftRightBalance().integerValue(), 52);

    const TrackPoint& second = legacy->at(1);
    EXPECT_EQ(second.coordinate(), GeoCoordinate(0.0, 8.5, 0.0, 0.0)); // 4 bytes are not a double
    EXPECT_EQ(second.heartrate().integerValue(), 150); // "nheartrate" is not read beside "heartrate"
    EXPECT_EQ(second.cadence().integerValue(), 0);
    EXPECT_EQ(second.pointFlags(), 2);

    const auto current = decodeTrackPointForKey(*coder, QStringLiteral("current"));
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->coordinate(), GeoCoordinate(47.5, 8.25, 400.0, 0.0));
    EXPECT_EQ(current->timeStampOffset(), 0.25);
    // Whether a value is an integer is restored from the archive as it is stored, not from the
    // channel, so speed can be an integer here and cadence a double.
    EXPECT_TRUE(current->speed().isInteger());
    EXPECT_FALSE(current->cadence().isInteger());
    EXPECT_EQ(current->cadence().doubleValue(), 88.5);
    EXPECT_EQ(current->leftRightBalance().integerValue(), 51);
    EXPECT_EQ(current->gearInfoRearToothCount(), 17);
    EXPECT_TRUE(current->isStop());
    ASSERT_TRUE(current->backupAvailable());
    EXPECT_EQ(current->backup()->heartrate().integerValue(), 140);
}

TEST(TrackPointArchive, TrackOfPointsRoundTrips)
{
    // A default point with only a distance sits between two full points, to check that a sparse
    // entry keeps its place.
    std::vector<TrackPoint> track{fullArchivePoint(), TrackPoint(), fullArchivePoint()};
    track[1].setDistance(5.0);
    auto coder = KeyedUnarchiver::create(archivedRoot(codedTrack(track)));
    const auto back = decodeTrackForKey(*coder, QStringLiteral("root"));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 3u);
    for (size_t index = 0; index < track.size(); ++index)
        EXPECT_EQ(back->at(index).compare(track[index]), platform::OrderedSame);
}

TEST(TrackPointArchive, TrackWrittenInPlaceEqualsTheCodedOne)
{
    // pointAtCurrentTime adds a point with a real timestamp, which the other points in this list
    // lack.
    std::vector<TrackPoint> track{fullArchivePoint(), TrackPoint(), fullArchivePoint(), TrackPoint::pointAtCurrentTime()};
    track[1].setDistance(5.0);
    track[1].setHeartrate(120);
    KeyedArchiver coded;
    coded.encodeObject(codedTrack(track), QStringLiteral("root"));
    coded.finishEncoding();
    KeyedArchiver inPlace;
    encodeTrackForKey(inPlace, track, QStringLiteral("root"));
    inPlace.finishEncoding();
    // Writing the track directly into the archiver must produce exactly the same bytes as building
    // the coded array first.
    ASSERT_EQ(inPlace.encodedData(), coded.encodedData());

    // The generic reading of whole values agrees with the fast one.
    auto coder = KeyedUnarchiver::create(inPlace.encodedData());
    // Decodes through the general object path, allowing only arrays and track points, and then
    // converts the result to points.
    const CodedValue array = coder->decodeObjectOfClasses(
        {platform::ArchiveClass::Array, TrackPointClassName}, QStringLiteral("root"));
    const std::vector<TrackPoint> generic = trackFromCodedValue(array, QStringLiteral("root"));
    const auto fast = decodeTrackForKey(*coder, QStringLiteral("root"));
    ASSERT_TRUE(fast.has_value());
    ASSERT_EQ(generic.size(), track.size());
    ASSERT_EQ(fast->size(), track.size());
    for (size_t index = 0; index < track.size(); ++index) {
        EXPECT_EQ(fast->at(index).compare(generic[index]), platform::OrderedSame) << index;
        EXPECT_EQ(fast->at(index).newHashableString(), generic[index].newHashableString()) << index;
        EXPECT_EQ(fast->at(index).backupAvailable(), track[index].backupAvailable()) << index;
    }
}

TEST(TrackPointMarkerArchive, KeepsEverySwitchAndReadsMissingOnesAsNo)
{
    // Registers the class so decodeObjectOfClass can create it by name.
    TrackPointMarker::registerCoding();
    auto marker = TrackPointMarker::markerWithIndex(42);
    marker->setTitle(QStringLiteral("Summit"));
    marker->setShowSpeed(true);
    marker->setShowDuration(false);
    auto coder = KeyedUnarchiver::create(archivedRoot(CodedValue(marker)));
    const auto back = coder->decodeObjectOfClass(QStringLiteral("TrackPointMarker"), QStringLiteral("root"))
                          .objectAs<TrackPointMarker>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->index(), 42);
    EXPECT_EQ(back->title(), QStringLiteral("Summit"));
    EXPECT_TRUE(back->showSpeed());
    // Pace was never set and comes back off.
    EXPECT_FALSE(back->showPace());
    EXPECT_FALSE(back->showDuration());
    // Distance was never set either, yet comes back on, which shows that the archive keeps each
    // switch exactly as the marker held it.
    EXPECT_TRUE(back->showDistance());

    // An archive without the switches: all NO, even those a new marker has on.
    auto bare = KeyedUnarchiver::create(archivedRoot(std::make_shared<BareMarker>()));
    const auto defaults = bare->decodeObjectOfClass(QStringLiteral("TrackPointMarker"), QStringLiteral("root"))
                              .objectAs<TrackPointMarker>();
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->index(), 7);
    EXPECT_FALSE(defaults->title().has_value()); // an empty text reads as none
    for (int which = 0; which < TrackPointMarker::kSwitchCount; ++which)
        EXPECT_FALSE(defaults->switchValue(TrackPointMarker::Switch(which)));
    // A marker built directly has duration on, which confirms that only a missing key in the
    // archive turns it off.
    EXPECT_TRUE(TrackPointMarker(7).showDuration());
}

TEST(WeatherArchive, EveryKeyWrittenAndForcingSwitchLost)
{
    TarvikWeatherData::registerCoding();
    auto record = TarvikWeatherData::weatherDataWithDate(platform::Date(1000.0), 12.5, QStringLiteral("rain"),
                                                         QStringLiteral("SW"), 36.0, std::nullopt, std::nullopt, 80);
    record->setForceHasWeatherInformation(true);
    const QByteArray data = archivedRoot(CodedValue(record));
    // All 8 keys are written, including those for the unset values.
    EXPECT_EQ(rootKeys(data).size(), 8);
    auto coder = KeyedUnarchiver::create(data);
    const auto back =
        coder->decodeObjectOfClass(QStringLiteral("TarvikWeatherData"), QStringLiteral("root")).objectAs<TarvikWeatherData>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->date(), platform::Date(1000.0));
    // The 36 given reads back as 10, a factor of 3.6 between the value passed in and the stored
    // wind speed.
    EXPECT_EQ(back->windSpeed(), 10.0);
    EXPECT_EQ(back->condition(), QStringLiteral("rain"));
    EXPECT_FALSE(back->windAngle().has_value());
    EXPECT_EQ(back->humidity(), 80.0);
    // The forcing switch is not archived, so it reads back as off.
    EXPECT_FALSE(back->forceHasWeatherInformation());
}

TEST(ActivitySegmentArchive, AllFieldsSurvive)
{
    TarvikActivitySegment::registerCoding();
    // Runs once with a name and once without, so a missing name must round-trip as no name rather
    // than an empty one.
    for (const auto& name : {std::optional<QString>(QStringLiteral("5 km")), std::optional<QString>()}) {
        // Negative type and start index, zero value, and an end index beyond 32 bits, to check
        // sign and full 64-bit width.
        auto segment = TarvikActivitySegment::activitySegmentWithOfType(-3, 5000.0, 0.0, -1, 1234567890123, name);
        auto coder = KeyedUnarchiver::create(archivedRoot(CodedValue(segment)));
        const auto back = coder->decodeObjectOfClass(QStringLiteral("TarvikActivitySegment"), QStringLiteral("root"))
                              .objectAs<TarvikActivitySegment>();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), -3);
        EXPECT_EQ(back->units(), 5000.0);
        EXPECT_EQ(back->value(), 0.0);
        EXPECT_EQ(back->trackStartIndex(), -1);
        EXPECT_EQ(back->trackEndIndex(), 1234567890123);
        EXPECT_EQ(back->name(), name);
    }
}

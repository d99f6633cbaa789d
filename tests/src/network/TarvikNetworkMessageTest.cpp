/*
 * Tests the network packet format. TarvikNetworkMessage turns a type number and a CodedValue
 * payload into a keyed archive and back, and networkMessageWithData must refuse anything that is
 * not such a packet. The helpers build the dictionaries that a pairing and an object offer carry,
 * read packets from fixture files, and define two Coding classes whose archives must be refused on
 * receipt. Further tests check kind names, the replies each kind expects, and how peer names are
 * built from a computer name and a UUID and stripped again.
 */
#include "src/network/TarvikNetworkMessage.h"
#include "src/network/TarvikNetworkPeerName.h"

#include "platform/archive/KeyedArchiver.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "support/ArchiveKeys.h"
#include "support/TestData.h"
#include "tests/src/core/model/ActivityTestDoubles.h"

#include <QFile>
#include <gtest/gtest.h>

using platform::CodedValue;

namespace {

CodedValue str(const char* text)
{
    return CodedValue(QString::fromUtf8(text));
}

// A peer dictionary with document id DOC-1 and host desk, used as several payloads below.
CodedValue peerInfo()
{
    return CodedValue::dictionary({str("kTarvikNetworkPairingDocumentIdKey"), str("kTarvikNetworkPairingHostNameKey")},
                                  {str("DOC-1"), str("desk")});
}

// Offers one activity object with a modification date and a set of two locally deleted ids, paired
// with the peer info.
CodedValue objectOffer()
{
    const CodedValue information = CodedValue::dictionary(
        {CodedValue(kTarvikNetworkExchangableObjectTypeKey), CodedValue(kTarvikNetworkModifiedExchangableObjectsKey),
         CodedValue(kTarvikNetworkExchangableObjectStatusInformationKey)},
        {CodedValue(kTarvikNetworkExchangableObjectTypeActivityName), CodedValue(platform::Date(1000.0)),
         CodedValue::dictionary({CodedValue(kTarvikNetworkExchangableObjectStatusDeletedActivityIdsLocalKey)},
                                {CodedValue::set({str("A1"), str("A2")})})});
    return CodedValue::dictionary({CodedValue(kTarvikNetworkPairingObjectsKey), CodedValue(kTarvikNetworkPairingPeerInfoKey)},
                                  {CodedValue::array({information}), peerInfo()});
}

QByteArray readFixture(const QString& name)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("network/") + name));
    // Returns empty bytes when the fixture cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An "Activity" that claims an inline track whose bytes do not inflate.
class ActivityWithDamagedTrack : public platform::Coding {
public:
    QString codingClassName() const override { return QStringLiteral("Activity"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        // Claims a compressed track of 12 points.
        coder.encodeBool(true, QStringLiteral("trackCompressed"));
        coder.encodeObject(CodedValue(QByteArray("not a zlib stream at all")), QStringLiteral("compressedTrackData"));
        coder.encodeInteger(12, QStringLiteral("numberOfTrackPoints"));
        coder.encodeObject(str("ACT-1"), QStringLiteral("uniqueId"));
    }
};

// A class that no packet may hold, archived under a name the application knows.
class ForeignPayload : public platform::Coding {
public:
    // Borrows the name of a class the application registers, so only the allow-list can keep it
    // out.
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override { coder.encodeInteger(1, QStringLiteral("version")); }
};

} // namespace

TEST(TarvikNetworkMessage, EveryKindRoundTripsWithItsPayload)
{
    auto activity = Activity::activityWithTrack(lineTrack(40));
    activity->setNotes(QStringLiteral("tempo"));
    auto equipment = std::make_shared<Equipment>();
    equipment->setName(QStringLiteral("Shoe"));
    auto athlete = std::make_shared<TarvikAthlete>();
    athlete->setName(QStringLiteral("Ada"));
    athlete->appendToWeightHistory(std::make_shared<TarvikAthleteWeightHistoryItem>());
    auto types = std::make_shared<TarvikActivityTypes>();

    // The payloads are indexed by type 0 to 18. Each {} is a nil payload, and index 11 carries an
    // object.
    const QList<CodedValue> payloads = {
        {}, {}, {}, {}, peerInfo(), {}, objectOffer(), {}, objectOffer(),
        CodedValue::array({objectOffer().valueForKey(kTarvikNetworkPairingObjectsKey).items()}),
        objectOffer().valueForKey(kTarvikNetworkPairingObjectsKey).items().first(),
        CodedValue(activity), {},  {},
        CodedValue::dictionary({CodedValue(kTarvikNetworkPairingDocumentIdKey)}, {str("DOC-1")}),
        CodedValue(platform::Date(700000000.5)), CodedValue(platform::Date(700000001.5)), {}, peerInfo()};
    ASSERT_EQ(payloads.size(), 19);
    for (qint32 type = 0; type < 19; ++type) {
        SCOPED_TRACE(type);
        const auto sent = TarvikNetworkMessage::networkMessageWithType(type, payloads[type]);
        // A message built for sending reports a payload size of 0. A received one records the
        // length of its whole packet.
        EXPECT_EQ(sent->payloadSize(), 0);
        const QByteArray packet = sent->data();
        const auto received = TarvikNetworkMessage::networkMessageWithData(packet);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->type(), type);
        EXPECT_EQ(received->payloadSize(), packet.size());
        // Object payloads are not compared by value here; their classes are checked below.
        if (payloads[type].kind() != CodedValue::Kind::Object) {
            EXPECT_EQ(received->payload(), payloads[type]);
        }
    }

    // The objects of the kind 11 deliveries, each by its own class.
    const QList<CodedValue> objects = {CodedValue(activity), CodedValue(equipment), CodedValue(athlete), CodedValue(types)};
    for (const CodedValue& object : objects) {
        SCOPED_TRACE(object.className().toStdString());
        const auto received = TarvikNetworkMessage::networkMessageWithData(
            TarvikNetworkMessage::networkMessageWithType(kPNObjectDelivery, object)->data());
        ASSERT_TRUE(received);
        EXPECT_EQ(received->payload().className(), object.className());
    }
    const auto receivedActivity = TarvikNetworkMessage::networkMessageWithData(
        TarvikNetworkMessage::networkMessageWithType(kPNObjectDelivery, CodedValue(activity))->data())->payload().objectAs<Activity>();
    ASSERT_TRUE(receivedActivity);
    EXPECT_EQ(receivedActivity->uniqueId(), activity->uniqueId());
    ASSERT_TRUE(receivedActivity->compressedTrackCache()) << "the track travels inline";
    const TrackRef track = receivedActivity->trackFromCompressedCache();
    ASSERT_TRUE(track);
    // The inflated track must match the track that was sent.
    EXPECT_TRUE(sameTrack(*track, *activity->track()));
    const auto receivedAthlete = TarvikNetworkMessage::networkMessageWithData(
        TarvikNetworkMessage::networkMessageWithType(kPNObjectDelivery, CodedValue(athlete))->data())->payload().objectAs<TarvikAthlete>();
    ASSERT_TRUE(receivedAthlete);
    EXPECT_EQ(receivedAthlete->name(), QStringLiteral("Ada"));
    // The weight history travels inside the athlete.
    EXPECT_EQ(receivedAthlete->countOfWeightHistory(), 1);
}

TEST(TarvikNetworkMessage, PacketLayout)
{
    const auto ping = TarvikNetworkMessage::networkMessageWithType(kTNPing, CodedValue(platform::Date(5.0)));
    // The archive under "data" holds the keys type and payload; without a payload only type is
    // written.
    EXPECT_EQ(tarvik::test::archivedObjectKeys(ping->data(), u"data"), (QStringList{"type", "payload"}));
    const auto bye = TarvikNetworkMessage::networkMessageWithType(kTNGoodBye);
    EXPECT_EQ(tarvik::test::archivedObjectKeys(bye->data(), u"data"), QStringList{"type"});
    const auto received = TarvikNetworkMessage::networkMessageWithData(bye->data());
    ASSERT_TRUE(received);
    // A missing payload decodes as nil and prints as (null) in the description.
    EXPECT_TRUE(received->payload().isNil());
    EXPECT_EQ(received->description(),
              QStringLiteral("<TarvikNetworkMessage: Type: kTNGoodBye; Payload: (null); Size: %1 >").arg(bye->data().size()));
    // A kind beyond the table travels; only its name is missing.
    const auto unknown = TarvikNetworkMessage::networkMessageWithData(TarvikNetworkMessage::networkMessageWithType(19)->data());
    ASSERT_TRUE(unknown);
    // 19 is one past the last kind in the table, which runs from 0 to 18.
    EXPECT_EQ(unknown->type(), 19);
}

TEST(TarvikNetworkMessage, PacketsOfAnIndependentWriterDecode)
{
    const QByteArray request = readFixture(QStringLiteral("pairing-request.packet"));
    const auto pairing = TarvikNetworkMessage::networkMessageWithData(request);
    ASSERT_TRUE(pairing);
    EXPECT_EQ(pairing->type(), kTNPairingRequest);
    // For a received packet, payloadSize is the length of the whole packet.
    EXPECT_EQ(pairing->payloadSize(), request.size());
    EXPECT_EQ(pairing->payload().valueForKey(kTarvikNetworkPairingDocumentIdKey).toString(), QStringLiteral("DOC-1234"));
    EXPECT_EQ(pairing->payload().valueForKey(kTarvikNetworkPairingHostNameKey).toString(), QStringLiteral("Anna's Phone"));

    const auto ping = TarvikNetworkMessage::networkMessageWithData(readFixture(QStringLiteral("ping.packet")));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->type(), kTNPing);
    EXPECT_EQ(ping->payload().toDate(), platform::Date(600000000.25));
}

TEST(TarvikNetworkMessage, RefusesWhatIsNoSafePacket)
{
    // Known to the application, so only the allow-list keeps it out.
    TarvikDocumentPreferences::registerCoding();
    const QByteArray good = TarvikNetworkMessage::networkMessageWithType(kTNPairingRequest, peerInfo())->data();
    QByteArray flipped = good;
    // Flips bits in every seventh byte from offset 8, damaging the archive while keeping its
    // length.
    for (qsizetype at = 8; at < flipped.size(); at += 7)
        flipped[at] = char(flipped[at] ^ 0x5a);
    // Not a message under "data": a bare string archive.
    const QByteArray stringArchive = platform::KeyedArchiver::archivedData(str("hello"), QStringLiteral("data"));
    const QByteArray foreign = TarvikNetworkMessage::networkMessageWithType(
        kPNObjectDelivery, CodedValue(std::make_shared<ForeignPayload>()))->data();
    const QByteArray damagedTrack = TarvikNetworkMessage::networkMessageWithType(
        kPNObjectDelivery, CodedValue(std::make_shared<ActivityWithDamagedTrack>()))->data();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"junk", QByteArray("GET / HTTP/1.1\r\n\r\n")},
        {"truncated", good.left(good.size() / 2)},
        {"mangled", flipped},
        {"no message", stringArchive},
        {"class outside the allow-list", foreign},
        {"fixture with a class outside the allow-list", readFixture(QStringLiteral("foreign-class.packet"))},
        {"inline track that does not inflate", damagedTrack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must decode to no message at all.
        EXPECT_FALSE(TarvikNetworkMessage::networkMessageWithData(c.bytes));
    }
}

TEST(TarvikNetworkMessage, KindNamesAndReplies)
{
    EXPECT_EQ(TarvikNetworkMessageTypeName(kPNObjectRequest), QStringLiteral("kPNObjectRequest"));
    EXPECT_EQ(TarvikNetworkMessageTypeName(kTNPairingRequestAutomatic), QStringLiteral("kTNPairingRequestAutomatic"));
    // Numbers outside 0 to 18 have no name.
    EXPECT_EQ(TarvikNetworkMessageTypeName(19), std::nullopt);
    EXPECT_EQ(TarvikNetworkMessageTypeName(-1), std::nullopt);
    // Expected replies are type numbers, so a sync start request expects kind 1 or 2.
    EXPECT_EQ(TarvikNetworkExpectedReplies(kTNSyncStartRequest), (QList<qint32>{1, 2}));
    EXPECT_EQ(TarvikNetworkExpectedReplies(kTNPairingRequestAutomatic), (QList<qint32>{3, 5, 6}));
    EXPECT_TRUE(TarvikNetworkExpectedReplies(kTNPing).isEmpty());
}

TEST(TarvikNetworkPeerName, BuildsAndStripsNames)
{
    const QUuid uuid(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    const struct {
        QString computerName;
        QString expected;
    } names[] = {
        {QStringLiteral("studio-mac"), QStringLiteral("0F8FAD5B-studio-mac")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"), QStringLiteral("0F8FAD5B-abcdefghijklmnopqrst")},
        {QString(), QStringLiteral("0F8FAD5B-Unknown Device")},
        // Characters count in UTF-16 units, as the platform's strings do; a pair stays whole.
        {QString::fromUtf8("a𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞"), QStringLiteral("0F8FAD5B-a") + QString::fromUtf8("𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞")},
        // Twenty characters of three bytes: 9 + 60 bytes, cut to 9 + 54.
        {QString::fromUtf8("東京東京東京東京東京東京東京東京東京東京"), QStringLiteral("0F8FAD5B-") + QString::fromUtf8("東京東京東京東京東京東京東京東京東京")},
    };
    // Each name is the first eight characters of the UUID, a hyphen, and the computer name cut to
    // 20 UTF-16 units, or "Unknown Device" when it is empty. The whole stays within 63 UTF-8
    // bytes. In the last case the byte limit cuts first, at 18 of the 20 characters.
    for (const auto& n : names) {
        SCOPED_TRACE(n.computerName.toStdString());
        const QString name = TarvikNetworkPeerNameForComputer(n.computerName, uuid);
        EXPECT_EQ(name, n.expected);
        EXPECT_LE(name.toUtf8().size(), 63);
    }
    EXPECT_EQ(TarvikNetworkStrippedPeerName(TarvikNetworkPeerNameForComputer(QStringLiteral("studio-mac"), uuid)),
              QStringLiteral("studio-mac"));

    const struct {
        const char* name;
        const char* stripped;
    } strips[] = {
        {"plain", "plain"}, {"ends-", "ends-"}, {"one-two", "two"}, {"a-b-c", "b-c"}, {"", ""},
    };
    // Stripping drops everything up to and including the first hyphen. A name with no hyphen, or
    // with nothing after it, stays as it is.
    for (const auto& s : strips)
        EXPECT_EQ(TarvikNetworkStrippedPeerName(QString::fromUtf8(s.name)), QString::fromUtf8(s.stripped)) << s.name;
}

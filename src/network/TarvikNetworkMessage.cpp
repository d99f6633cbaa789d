/*
 * Wraps a numbered message kind and an optional coded payload into a keyed-archive packet, and
 * turns such a packet back into a message. data() archives the message under a root key, with the
 * network-sync and thumbnail flags set on the coder during encoding. networkMessageWithData()
 * unarchives a packet and allows only the listed classes in the payload. It rejects a packet that
 * throws, or one that holds an activity whose inline track cannot be inflated. The points inflated
 * during that check stay on the message until handOverCheckedTracks gives them to the activities,
 * and a static table, indexed by kind number, gives each kind's name and its expected replies.
 */
#include "src/network/TarvikNetworkMessage.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"

#include <array>
#include <mutex>

using platform::CodedValue;

namespace {
const QString kPacketRootKey = QStringLiteral("data");
const QString kMessageTypeKey = QStringLiteral("type");
const QString kMessagePayloadKey = QStringLiteral("payload");

struct MessageKind {
    const char* name;
    QList<qint32> replies;
};

// A kind's position in this table is its numeric type. Names and replies are looked up by index,
// so the entries must follow the order of the type values.
const std::array<MessageKind, 19>& messageKinds()
{
    static const std::array<MessageKind, 19> kinds = {{
        {"kTNSyncStartRequest", {kTNSyncStartResponseOK, kTNSyncStartResponseBusy}},
        {"kTNSyncStartResponseOK", {}},
        {"kTNSyncStartResponseBusy", {}},
        {"kTNGoodBye", {}},
        {"kTNPairingRequest", {kTNPairingDenied, kTNPairingAccepted}},
        {"kTNPairingDenied", {}},
        {"kTNPairingAccepted", {}},
        {"kTNExchangableObjectsRequest", {kTNExchangableObjectsDelivery}},
        {"kTNExchangableObjectsDelivery", {}},
        {"kTNPeerDownloadInformation", {}},
        {"kPNObjectRequest", {kPNObjectDelivery}},
        {"kPNObjectDelivery", {}},
        {"kTNControlHandover", {}},
        {"kTNPairingDocumentIdRequest", {kTNPairingDocumentIdResponse}},
        {"kTNPairingDocumentIdResponse", {}},
        {"kTNPing", {}},
        {"kTNPong", {}},
        {"kTNPairingPasscodeUnavailableForDocumentId", {}},
        {"kTNPairingRequestAutomatic", {kTNGoodBye, kTNPairingDenied, kTNPairingAccepted}},
    }};
    return kinds;
}

bool isKnownKind(qint32 type)
{
    return type >= 0 && type < qint32(messageKinds().size());
}

// Every activity's inline track must inflate to a track within the data utilities' cap:
// one that does not is a damaged packet, not an activity without points. The points read
// are kept for the hand-over.
using CheckedTracks = QList<QPair<std::shared_ptr<Activity>, TrackRef>>;
bool activityTracksAreReadable(const CodedValue& value, CheckedTracks& checked, int depth = 0)
{
    // Past eight levels of nesting, the walk stops and the value is taken as readable.
    if (depth > 8)
        return true;
    if (const auto activity = value.objectAs<Activity>()) {
        // An activity with no points or no compressed track has nothing to check.
        if (activity->numberOfTrackPoints() <= 0 || !activity->compressedTrackCache())
            return true;
        TrackRef points = Activity::trackFromCompressedData(*activity->compressedTrackCache());
        if (!points)
            return false;
        checked.append({activity, std::move(points)});
        return true;
    }
    if (!value.isCollection())
        return true;
    for (const CodedValue& item : value.items())
        if (!activityTracksAreReadable(item, checked, depth + 1))
            return false;
    // Dictionaries are checked through both items() and values().
    if (value.kind() == CodedValue::Kind::Dictionary)
        for (const CodedValue& item : value.values())
            if (!activityTracksAreReadable(item, checked, depth + 1))
                return false;
    return true;
}
} // namespace

std::optional<QString> TarvikNetworkMessageTypeName(qint32 type)
{
    if (!isKnownKind(type))
        return std::nullopt;
    return QString::fromLatin1(messageKinds()[std::size_t(type)].name);
}

QList<qint32> TarvikNetworkExpectedReplies(qint32 type)
{
    return isKnownKind(type) ? messageKinds()[std::size_t(type)].replies : QList<qint32>();
}

// Returns the part after the first hyphen: "A-B-C" gives "B-C" and "-x" gives "x". A name with no
// hyphen, or with its first hyphen as the last character, comes back unchanged.
QString TarvikNetworkStrippedPeerName(const QString& displayName)
{
    const qsizetype hyphen = displayName.indexOf(QLatin1Char('-'));
    if (hyphen < 0 || hyphen == displayName.size() - 1)
        return displayName;
    return displayName.mid(hyphen + 1);
}

TarvikNetworkMessage::Ref TarvikNetworkMessage::networkMessageWithType(qint32 type, CodedValue payload)
{
    return std::make_shared<TarvikNetworkMessage>(type, std::move(payload));
}

void TarvikNetworkMessage::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInt64(m_type, kMessageTypeKey);
    // A nil payload is not written.
    if (!m_payload.isNil())
        coder.encodeObject(m_payload, kMessagePayloadKey);
}

const QStringList& TarvikNetworkMessage::allowedClasses()
{
    namespace AC = platform::ArchiveClass;
    static const QStringList classes = {
        ClassName,
        QStringLiteral("Activity"), QStringLiteral("LapMetrics"), QStringLiteral("TrackPointMarker"),
        QStringLiteral("TarvikWeatherData"), QStringLiteral("TarvikActivitySegment"),
        QStringLiteral("Equipment"), QStringLiteral("MaintenanceCheck"),
        QStringLiteral("TarvikAthlete"), QStringLiteral("TarvikAthleteWeightHistoryItem"),
        QStringLiteral("TarvikActivityTypes"), QStringLiteral("TarvikActivityType"),
        QStringLiteral("TarvikActivityTypeAchievementCounter"),
        AC::Dictionary, AC::MutableDictionary, AC::Array, AC::MutableArray, AC::Set, AC::MutableSet,
        AC::String, AC::MutableString, AC::Number, AC::Date, AC::Data, AC::MutableData, AC::Null,
    };
    return classes;
}

// Registers the payload classes and the message's own decoder once per process. data and
// networkMessageWithData call it first, so neither direction needs separate setup.
void TarvikNetworkMessage::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Activity::registerCoding();
        Equipment::registerCoding();
        TarvikAthlete::registerCoding();
        TarvikActivityTypes::registerCoding();
        platform::registerCodingClass<TarvikNetworkMessage>(
            ClassName, platform::ArchiveClass::Object, [](platform::KeyedUnarchiver& coder) {
                // Written 64 bits wide; the kind is a 32-bit value.
                const auto type = qint32(coder.decodeInt64(kMessageTypeKey));
                CodedValue payload = coder.decodeObjectOfClasses(allowedClasses(), kMessagePayloadKey);
                return std::make_shared<TarvikNetworkMessage>(type, std::move(payload));
            });
    });
}

QByteArray TarvikNetworkMessage::data() const
{
    registerCoding();
    platform::KeyedArchiver coder;
    // The network-sync and thumbnail flags are set for this encoding only and cleared after the
    // packet is taken.
    setEncodeForNetworkSyncing(coder, true);
    setEncodeShouldGenerateThumbnails(coder, true);
    coder.encodeObject(CodedValue(std::make_shared<TarvikNetworkMessage>(*this)), kPacketRootKey);
    coder.finishEncoding();
    QByteArray packet = coder.encodedData();
    setEncodeForNetworkSyncing(coder, false);
    setEncodeShouldGenerateThumbnails(coder, false);
    return packet;
}

// Returns null for a packet that throws while decoding, is not a message, or carries an activity
// track that does not inflate. The packet size is recorded only on a message that passes.
TarvikNetworkMessage::Ref TarvikNetworkMessage::networkMessageWithData(const QByteArray& packet)
{
    registerCoding();
    Ref message;
    try {
        message = platform::KeyedUnarchiver::unarchivedObjectOfClasses({ClassName}, packet, kPacketRootKey)
                      .objectAs<TarvikNetworkMessage>();
        if (message && !activityTracksAreReadable(message->m_payload, message->m_checkedTracks))
            message.reset();
    } catch (const platform::Exception&) {
        message.reset();
    }
    if (message)
        message->m_payloadSize = packet.size();
    return message;
}

// Only activities that still have no track take the points, so an activity given a track since
// decoding keeps its own.
void TarvikNetworkMessage::handOverCheckedTracks() const
{
    // As a load from the inline track would: the points replace the compressed form.
    for (const auto& [activity, points] : m_checkedTracks)
        if (!activity->track())
            activity->setTrack(points);
}

// Gives a one-line summary in which an unknown kind and a nil payload both show as (null).
QString TarvikNetworkMessage::description() const
{
    const QString payloadClass = m_payload.isNil() ? QStringLiteral("(null)") : m_payload.className();
    return QStringLiteral("<%1: Type: %2; Payload: %3; Size: %4 >")
        .arg(ClassName, TarvikNetworkMessageTypeName(m_type).value_or(QStringLiteral("(null)")), payloadClass)
        .arg(m_payloadSize);
}

#pragma once

#include "platform/archive/CodedValue.h"
#include "platform/archive/Coding.h"
#include "src/core/model/Track.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Activity;

// The kinds of phone-sync messages; their values travel on the link.
enum TarvikNetworkMessageType : qint32 {
    kTNSyncStartRequest = 0,
    kTNSyncStartResponseOK = 1,
    kTNSyncStartResponseBusy = 2,
    kTNGoodBye = 3,
    kTNPairingRequest = 4,
    kTNPairingDenied = 5,
    kTNPairingAccepted = 6,
    kTNExchangableObjectsRequest = 7,
    kTNExchangableObjectsDelivery = 8,
    kTNPeerDownloadInformation = 9,
    kPNObjectRequest = 10,
    kPNObjectDelivery = 11,
    kTNControlHandover = 12,
    kTNPairingDocumentIdRequest = 13,
    kTNPairingDocumentIdResponse = 14,
    kTNPing = 15,
    kTNPong = 16,
    kTNPairingPasscodeUnavailableForDocumentId = 17,
    kTNPairingRequestAutomatic = 18,
};

// The name of a kind, or nothing outside 0–18.
std::optional<QString> TarvikNetworkMessageTypeName(qint32 type);
// The kinds a request of this kind may be answered with.
QList<qint32> TarvikNetworkExpectedReplies(qint32 type);
// A peer's display name without its unique prefix (everything up to and including the
// first "-"); unchanged without a "-" or when that "-" ends the name.
QString TarvikNetworkStrippedPeerName(const QString& displayName);

// Payload keys shared with the phone app; each text equals its name.
#define TARVIK_NETWORK_KEY(name) inline const QString name = QStringLiteral(#name)
TARVIK_NETWORK_KEY(kTarvikNetworkPairingDocumentIdKey);
TARVIK_NETWORK_KEY(kTarvikNetworkPairingHostNameKey);
TARVIK_NETWORK_KEY(kTarvikNetworkPairingDocumentPasscodeKey);
TARVIK_NETWORK_KEY(kTarvikNetworkPairingDocumentNameKey);
TARVIK_NETWORK_KEY(kTarvikNetworkPairingDenyAutomaticKey);
TARVIK_NETWORK_KEY(kTarvikNetworkGeneratedDocumentPasscodeKey);
TARVIK_NETWORK_KEY(kTarvikNetworkPairingObjectsKey);
TARVIK_NETWORK_KEY(kTarvikNetworkPairingPeerInfoKey);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectTypeKey);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectDescriptionKey);
TARVIK_NETWORK_KEY(kTarvikNetworkUniqueIdExchangableObjectsKey);
TARVIK_NETWORK_KEY(kTarvikNetworkModifiedExchangableObjectsKey);
TARVIK_NETWORK_KEY(kTarvikNetworkObjectDateExchangableObjectsKey);
TARVIK_NETWORK_KEY(kTarvikNetworkImportHashExchangableObjectsKey);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectStatusInformationKey);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectTypeActivityName);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectTypeEquipmentName);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectTypeAthleteLogName);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectTypeActivityTypesName);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectTypeStatusName);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectStatusDeletedActivityIdsLocalKey);
TARVIK_NETWORK_KEY(kTarvikNetworkExchangableObjectStatusDeletedEquipmentIdsLocalKey);
#undef TARVIK_NETWORK_KEY

// One phone-sync packet: a kind and its payload, written as a keyed archive whose one root
// key "data" holds the message.
class TarvikNetworkMessage : public platform::Coding {
public:
    using Ref = std::shared_ptr<TarvikNetworkMessage>;
    static inline const QString ClassName = QStringLiteral("TarvikNetworkMessage");

    TarvikNetworkMessage(qint32 type, platform::CodedValue payload) : m_type(type), m_payload(std::move(payload)) {}
    static Ref networkMessageWithType(qint32 type, platform::CodedValue payload = {});
    // The message of a packet, with payloadSize set to the packet's length; null when the
    // bytes are no packet, name a class a packet may not hold, or carry a damaged activity.
    static Ref networkMessageWithData(const QByteArray& packet);
    // The packet; activities in the payload carry their tracks inline.
    QByteArray data() const;

    qint32 type() const { return m_type; }
    const platform::CodedValue& payload() const { return m_payload; }
    // The length of the packet the message came from; 0 for a message made here.
    qint64 payloadSize() const { return m_payloadSize; }
    QString description() const;
    // Gives each activity of a received payload the points its inline track was checked
    // with, so that adding it does not inflate them a second time.
    void handOverCheckedTracks() const;

    QString codingClassName() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    static void registerCoding();
    // The classes a packet may hold.
    static const QStringList& allowedClasses();

private:
    qint32 m_type = 0;
    platform::CodedValue m_payload;
    qint64 m_payloadSize = 0;
    QList<QPair<std::shared_ptr<Activity>, TrackRef>> m_checkedTracks;
};

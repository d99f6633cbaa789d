// The protocol side of the engine: the handler of each message kind, the start of a sync and
// the pairing of two documents by their ids and passcodes.
#include "src/network/TarvikNetwork.h"

#include "framework/common/QZSHA256HashValue.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include <QUuid>

using platform::CodedValue;

namespace {

bool isDictionary(const CodedValue& value)
{
    return value.kind() == CodedValue::Kind::Dictionary;
}

// Nothing when the value is not a dictionary, the key holds no string, or the string is empty, so
// callers treat an empty id or passcode the same as a missing one.
std::optional<QString> stringValue(const CodedValue& dictionary, const QString& key)
{
    if (!isDictionary(dictionary))
        return std::nullopt;
    const CodedValue value = dictionary.valueForKey(key);
    if (value.kind() != CodedValue::Kind::String || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// Same time whatever the texts hold, so that a guessed passcode learns nothing from the answer.
bool equalInConstantTime(const QString& first, const QString& second)
{
    const QByteArray a = first.toUtf8();
    const QByteArray b = second.toUtf8();
    // Lengths are compared first; only texts of equal byte length go through the loop.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // OR-ing each byte's XOR keeps any difference without stopping early. For example, "ab"
    // against "ac" gives 0x62^0x63 = 0x01, so the result is false.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QString kindName(qint32 type)
{
    // Falls back to the number for kinds without a name; 42, for example, is logged as "42".
    return TarvikNetworkMessageTypeName(type).value_or(QString::number(type));
}

// The kinds that belong to one sync: a device that is not part of it may not send them.
bool belongsToSync(qint32 type)
{
    // Every kind except the three start kinds, ping and pong: that is 3 to 14, 17, 18, and
    // anything past 18 or below 0.
    return (type >= kTNGoodBye && type <= kTNPairingDocumentIdResponse) || type == kTNPairingPasscodeUnavailableForDocumentId ||
           type == kTNPairingRequestAutomatic || type > kTNPairingRequestAutomatic || type < 0;
}

} // namespace

QString TarvikNetwork::generatePasscode()
{
    // The passcode is the SHA-256 hash of a fresh random UUID's upper-cased text, so each call
    // gives a new value.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QZSHA256HashValue::hashFromData(uuid.toUtf8());
}

std::optional<QString> TarvikNetwork::documentID() const
{
    // Nothing while no document data or preferences are attached.
    if (!m_data || !m_data->preferences())
        return std::nullopt;
    return m_data->preferences()->documentID();
}

void TarvikNetwork::protocolError(const QString& line, bool goodBye)
{
    logNetworkEvent(line, 10);
    // A true goodBye uses closeConnection, which tells the syncing device good-bye before tearing
    // down; false closes silently.
    if (goodBye)
        closeConnection();
    else
        closeConnectionWithoutGoodBye();
}

bool TarvikNetwork::admitsMessageFrom(const TarvikNetworkMessage& message, const TarvikNetworkPeer::Ref& peer)
{
    const qint32 type = message.type();
    // The start kinds are open to any device, since they decide which device the sync is with.
    if (type == kTNSyncStartRequest || type == kTNSyncStartResponseOK || type == kTNSyncStartResponseBusy)
        return true;
    // The kinds left outside belongsToSync are ping and pong (15 and 16), which pass.
    if (!belongsToSync(type))
        return true;
    // Another device may not end, steer or read the running sync.
    if (!peer || peer != m_syncingPeer) {
        // A good-bye from the device that was asked but has not yet answered OK is refused without
        // a log line.
        if (!(type == kTNGoodBye && peer && peer == m_syncingPeerPending))
            logNetworkEvent(QStringLiteral("Ignoring %1 from %2: not the device of the running sync")
                                .arg(kindName(type), peer ? peer->peer()->displayName() : QStringLiteral("(null)")));
        return false;
    }
    // The exchange is open only to a paired peer; the acceptance only as the answer to our own request.
    const bool exchangeKind = type >= kTNPairingAccepted && type <= kTNControlHandover;
    // Example: an acceptance (6) passes only after this side sent its pairing request and before
    // it is paired; a delivery (8) passes only once m_paired is set.
    const bool allowed = type == kTNPairingAccepted ? (m_sentPairingRequest && !m_paired) : m_paired;
    if (exchangeKind && !allowed) {
        protocolError(QStringLiteral("Peer sent %1 without a completed pairing, closing connection").arg(kindName(type)));
        return false;
    }
    // Without m_requestedObjectType set, an object delivery is refused as unrequested and the
    // connection is closed.
    if (type == kPNObjectDelivery && !m_requestedObjectType) {
        protocolError(QStringLiteral("Peer delivered an object that was not requested: %1").arg(message.payload().className()));
        return false;
    }
    return true;
}

void TarvikNetwork::handleProtocolMessage(const TarvikNetworkMessage::Ref& message, const TarvikNetworkPeer::Ref& peer)
{
    sendNetworkDelegateDebugMessage(QStringLiteral("Received network message: %1").arg(message->description()));
    const qint32 type = message->type();
    const CodedValue& payload = message->payload();
    // Another device's messages leave what this sync awaits alone.
    const bool fromThisSync = peer && (peer == m_syncingPeer || peer == m_syncingPeerPending);
    // This check runs ahead of admission. A kind outside the awaited ones from this sync's device
    // ends the sync without a good-bye.
    if (fromThisSync && m_expectedResponses && !m_expectedResponses->contains(type)) {
        QStringList expected;
        for (qint32 kind : *m_expectedResponses)
            expected << kindName(kind);
        logNetworkEvent(QStringLiteral("Received invalid response %1: expected %2").arg(kindName(type), expected.join(QStringLiteral("; "))), 10);
        closeConnectionWithoutGoodBye();
        return;
    }
    if (!admitsMessageFrom(*message, peer))
        return;
    // The time-out is stopped only after admission and only for this sync's device, so a stray
    // message from another device cannot keep a stalled sync alive.
    if (fromThisSync)
        cancelResponseTimeout();

    switch (type) {
    case kTNSyncStartRequest:
        handleSyncStartRequest(peer);
        break;
    case kTNSyncStartResponseOK:
        handleSyncStartOK(peer);
        break;
    case kTNSyncStartResponseBusy:
        syncDeclinedByPeer(peer);
        break;
    case kTNGoodBye:
        logNetworkEvent(QStringLiteral("Received Goodbye from %1").arg(peer->peer()->displayName()));
        // A good-bye that arrives with no running sync changes nothing.
        if (m_syncingPeer)
            closeConnectionWithoutGoodBye();
        break;
    case kTNPairingRequest:
    case kTNPairingRequestAutomatic:
        // Both request kinds share one handler, which tells them apart by the message type.
        if (isDictionary(payload))
            handlePairingRequest(*message);
        else
            protocolError(QStringLiteral("Peer sent invalid pairing request"));
        break;
    case kTNPairingDenied:
        protocolError(QStringLiteral("Peer denied pairing"));
        break;
    case kTNPairingAccepted:
    case kTNExchangableObjectsDelivery:
        if (!isDictionary(payload)) {
            protocolError(QStringLiteral("Peer sent invalid pairing reply"));
            break;
        }
        // m_paired is set before the payload is handled, so the handler and the exchange messages
        // after it already see the pairing as done.
        if (type == kTNPairingAccepted)
            m_paired = true;
        handleObjectAndPeerInformationChecked(payload, type == kTNPairingAccepted);
        break;
    case kTNExchangableObjectsRequest:
        // A request for the exchangeable objects is answered with a delivery.
        sendObjectAndPeerInformationWithMessage(kTNExchangableObjectsDelivery);
        break;
    case kTNPeerDownloadInformation:
        setPeerDownloadInformationChecked(payload);
        break;
    case kPNObjectRequest:
        sendExchangeableObjectChecked(payload);
        break;
    case kPNObjectDelivery:
        // Tracks are handed over before the payload is handled, so activities added during
        // handleObjectDelivery already carry their checked points.
        message->handOverCheckedTracks();
        handleObjectDelivery(payload);
        break;
    case kTNControlHandover:
        handleControlHandover();
        break;
    case kTNPairingDocumentIdRequest:
        sendDocumentIdForPairingResponse();
        break;
    case kTNPairingDocumentIdResponse:
        if (isDictionary(payload))
            startPairingWithDocumentId(stringValue(payload, kTarvikNetworkPairingDocumentIdKey).value_or(QString()));
        else
            protocolError(QStringLiteral("Peer sent invalid pairing document id response request"));
        break;
    case kTNPairingPasscodeUnavailableForDocumentId:
        // This case closes without a good-bye, since the peer has already said it is stopping.
        protocolError(QStringLiteral("Peer doesn't have a passcode and wants to stop pairing"), false);
        break;
    default:
        // Reached for kinds past 18 or below 0 from the syncing device, which admission lets
        // through.
        protocolError(QStringLiteral("Error: unknown protocol message type used: %1").arg(type));
        break;
    }
}

// Resets the per-sync pairing and exchange state on both the asking and the answering side, so
// that flags from an earlier sync do not carry over.
void TarvikNetwork::beginSync()
{
    m_paired = false;
    m_sentPairingRequest = false;
    m_awaitingPairingDecision = false;
    m_didHandoverControlToPeer = false;
    clearExchange();
}

void TarvikNetwork::handleSyncStartRequest(const TarvikNetworkPeer::Ref& peer)
{
    if (!canStartConnection()) {
        // A busy answer leaves this side's state untouched.
        sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNSyncStartResponseBusy), peer);
        return;
    }
    // The answering side goes straight to m_syncingPeer with no pending stage, then waits for the
    // initiator to ask for the document id.
    m_syncingPeer = peer;
    m_didInitiateConnection = false;
    beginSync();
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNSyncStartResponseOK), peer);
    if (m_delegate)
        m_delegate->networkDidOpenConnection(*this, peer.get());
}

void TarvikNetwork::handleSyncStartOK(const TarvikNetworkPeer::Ref& peer)
{
    // Only the OK from the device that was asked, while no sync runs, promotes it. The sync's
    // first request then goes to it through the null-peer default of sendNetworkMessage.
    if (peer == m_syncingPeerPending && !m_syncingPeer) {
        m_syncingPeer = peer;
        m_syncingPeerPending.reset();
        sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNPairingDocumentIdRequest));
        return;
    }
    if (m_syncingPeer)
        logNetworkEvent(QStringLiteral("Cannot start sync, already syncing with %1").arg(m_syncingPeer->peer()->displayName()));
    else
        logNetworkEvent(QStringLiteral("Cannot start sync, waiting for reply from different peer (%1) received OK from %2")
                            .arg(m_syncingPeerPending ? m_syncingPeerPending->peer()->displayName() : QStringLiteral("(null)"),
                                 peer->peer()->displayName()));
    // Any other OK is treated as a decline. The delegate hears of it, but the pending request is
    // cleared only when the sender is the pending device.
    syncDeclinedByPeer(peer);
}

void TarvikNetwork::syncDeclinedByPeer(const TarvikNetworkPeer::Ref& peer)
{
    logNetworkEvent(QStringLiteral("Peer declined sync MCPeerID: %1").arg(peer->peer()->displayName()));
    // Only the device asked can take back the request; another one's answer leaves it alone.
    if (peer == m_syncingPeerPending) {
        m_syncingPeerPending.reset();
        m_currentPeerInfo = {};
        m_didInitiateConnection = false;
    }
    if (m_delegate)
        m_delegate->networkPeerDeclinedSync(*this, peer.get());
}

void TarvikNetwork::openConnectionTo(const TarvikNetworkPeer::Ref& peer, double responseTimeout)
{
    if (m_syncingPeer) {
        logNetworkEvent(QStringLiteral("Already syncing with MCPeerID: %1").arg(m_syncingPeer->peer()->displayName()));
        return;
    }
    if (m_syncingPeerPending) {
        logNetworkEvent(QStringLiteral("Already sync pending with MCPeerID: %1").arg(m_syncingPeerPending->peer()->displayName()));
        return;
    }
    // The time-out applies to every request sent from here on, until another connection is opened.
    m_responseTimeout = responseTimeout;
    // Peer info counts as empty when nil or an empty dictionary. In that case the peer's stripped
    // name is kept as the host name.
    const bool noPeerInfo = m_currentPeerInfo.isNil() || (isDictionary(m_currentPeerInfo) && m_currentPeerInfo.items().isEmpty());
    if (noPeerInfo && !peer->displayName().isEmpty())
        m_currentPeerInfo = CodedValue::dictionary({kTarvikNetworkPairingHostNameKey}, {peer->displayName()});
    // The device stays pending until its OK makes it the syncing peer in handleSyncStartOK.
    m_syncingPeerPending = peer;
    m_didInitiateConnection = true;
    beginSync();
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNSyncStartRequest), peer);
    if (m_delegate)
        m_delegate->networkDidOpenConnection(*this, peer.get());
}

void TarvikNetwork::sendDocumentIdForPairingResponse()
{
    QList<CodedValue> keys;
    QList<CodedValue> values;
    // Without a document id, the response carries an empty dictionary, and the asking side then
    // pairs with an empty id.
    if (const std::optional<QString> id = documentID()) {
        keys << kTarvikNetworkPairingDocumentIdKey;
        values << *id;
    }
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNPairingDocumentIdResponse, CodedValue::dictionary(keys, values)));
}

CodedValue TarvikNetwork::assemblePeerInfoWithPasscode(const std::optional<QString>& passcode) const
{
    // The id key is always present, with an empty string when there is no document; host and
    // passcode keys appear only when known.
    QList<CodedValue> keys{kTarvikNetworkPairingDocumentIdKey};
    QList<CodedValue> values{documentID().value_or(QString())};
    if (const std::optional<QString> host = networkHostName()) {
        keys << kTarvikNetworkPairingHostNameKey;
        values << *host;
    }
    if (passcode) {
        keys << kTarvikNetworkPairingDocumentPasscodeKey;
        values << *passcode;
    }
    return CodedValue::dictionary(keys, values);
}

void TarvikNetwork::startPairingWithDocumentId(const QString& documentId)
{
    // Only the side that asked for the id pairs, and only while the sync lasts.
    if (!isConnected() || !m_didInitiateConnection || m_sentPairingRequest)
        return;
    std::optional<QString> passcode;
    // Example: an id X with a passcode stored under X sends that passcode, while an empty id or
    // one without a stored passcode sends none.
    if (m_data && m_data->preferences() && !documentId.isEmpty())
        if (const auto& received = m_data->preferences()->receivedNetworkSyncPasscodes(); received && received->contains(documentId))
            passcode = received->value(documentId);
    const bool automatic = m_delegate && m_delegate->networkShouldUseAutomaticPairing(*this, documentId, passcode.has_value());
    // Automatic pairing needs a stored passcode. Without one, the peer is told and the sync ends
    // with a good-bye.
    if (!passcode && automatic) {
        logNetworkEvent(QStringLiteral("No passcode available for document Id %1, informing peer and closing connection").arg(documentId));
        sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNPairingPasscodeUnavailableForDocumentId));
        closeConnection();
        return;
    }
    // The flag is set before sending, so the peer's acceptance passes admitsMessageFrom and a
    // second id response is ignored.
    m_sentPairingRequest = true;
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(automatic ? kTNPairingRequestAutomatic : kTNPairingRequest,
                                                                    assemblePeerInfoWithPasscode(passcode)));
}

bool TarvikNetwork::currentPeerInfoPasscodeIsValid() const
{
    const std::optional<QString> documentId = stringValue(m_currentPeerInfo, kTarvikNetworkPairingDocumentIdKey);
    const std::optional<QString> passcode = stringValue(m_currentPeerInfo, kTarvikNetworkPairingDocumentPasscodeKey);
    if (!documentId || !passcode || !m_data || !m_data->preferences())
        return false;
    const auto& issued = m_data->preferences()->issuedNetworkSyncPasscodes();
    if (!issued || !issued->contains(*documentId))
        return false;
    // Valid only when this document issued a passcode for the peer's document id and the passcode
    // sent matches it byte for byte.
    return equalInConstantTime(issued->value(*documentId), *passcode);
}

void TarvikNetwork::handlePairingRequest(const TarvikNetworkMessage& message)
{
    // A second request, either after pairing or while a decision is pending, is ignored and the
    // first peer info is kept.
    if (m_paired || m_awaitingPairingDecision) {
        logNetworkEvent(QStringLiteral("Ignoring a second pairing request"));
        return;
    }
    m_currentPeerInfo = message.payload();
    const QString host =
        stringValue(m_currentPeerInfo, kTarvikNetworkPairingHostNameKey).value_or(m_syncingPeer->peer()->displayName());
    // An automatic request is refused before its passcode is checked when this side's automatic
    // setting is off.
    if (message.type() == kTNPairingRequestAutomatic && !m_settings->wiFiSyncAutomatic()) {
        logNetworkEvent(QStringLiteral("Automatic syncing is disabled on this end"));
        closeConnection();
        return;
    }
    // A matching passcode pairs without asking anyone. The delegate is only told, and no new
    // passcode is made.
    if (currentPeerInfoPasscodeIsValid()) {
        if (m_delegate)
            m_delegate->networkAcceptedPairingRequest(*this, m_currentPeerInfo, host);
        // Set so that the guard in acceptPairingRequestAndGeneratePasscode lets the acceptance
        // through.
        m_awaitingPairingDecision = true;
        acceptPairingRequestAndGeneratePasscode(false);
        return;
    }
    // An automatic request with a wrong or missing passcode cannot fall back to asking the user,
    // so the sync ends.
    if (message.type() == kTNPairingRequestAutomatic) {
        logNetworkEvent(QStringLiteral("Peer sent invalid passcode (maybe outdated) in automatic pairing request, closing connection"));
        closeConnection();
        return;
    }
    m_awaitingPairingDecision = true;
    // The delegate decides later by calling accept or deny. Without a delegate, the request is
    // denied at once.
    if (m_delegate)
        m_delegate->networkPerformPairing(*this, m_currentPeerInfo, host);
    else
        denyPairingRequest();
}

void TarvikNetwork::acceptPairingRequestAndGeneratePasscode(bool generatePasscode)
{
    // Acts once per request and only while the sync runs, so a decision that arrives after a close
    // does nothing.
    if (!m_awaitingPairingDecision || !m_syncingPeer)
        return;
    m_awaitingPairingDecision = false;
    std::optional<QString> passcode;
    if (generatePasscode) {
        passcode = TarvikNetwork::generatePasscode();
        const std::optional<QString> documentId = stringValue(m_currentPeerInfo, kTarvikNetworkPairingDocumentIdKey);
        // The new passcode is stored against the peer's document id, so a later request carrying
        // it passes currentPeerInfoPasscodeIsValid. With no id, it is sent but not stored.
        if (documentId && m_data && m_data->preferences())
            m_data->preferences()->addIssuedNetworkSyncPasscode(*passcode, *documentId);
    }
    // Paired before sending, so the exchange requests that follow the acceptance are admitted.
    m_paired = true;
    sendObjectAndPeerInformationWithMessage(kTNPairingAccepted, passcode);
}

void TarvikNetwork::denyPairingRequest()
{
    if (!m_awaitingPairingDecision || !m_syncingPeer)
        return;
    m_awaitingPairingDecision = false;
    // The denial is sent, but this side does not close the connection here.
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNPairingDenied));
}

void TarvikNetwork::stopPairingRequestWithNoPasscode()
{
    if (!m_syncingPeer)
        return;
    // Unlike deny, this needs no pending decision. Clearing the flag makes a later accept or deny
    // do nothing.
    m_awaitingPairingDecision = false;
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNPairingPasscodeUnavailableForDocumentId));
}

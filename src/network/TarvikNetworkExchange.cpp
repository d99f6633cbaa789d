// The object exchange of a paired sync: this side's offer and serving it, taking and filtering
// the peer's offer, downloading and storing one object at a time, deletions and the end.
#include "src/network/TarvikNetwork.h"

#include "platform/core/DataHold.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"
#include "src/core/model/PreparedTrackStreams.h"

#include <QThread>

#include <limits>

using platform::CodedValue;

namespace {

// Turns the days-to-share setting into seconds when the cut-off date is computed in
// filterExchangableObjectsForNormalNetworkMode.
constexpr double kSecondsPerDayOfSharing = 86400.0;
// Tracks compressed ahead of the peer's requests: a few per core, and copies of no more points
// than this at once.
constexpr int kActivitiesPreparedPerCore = 2;
// The first activity after the requested one is still prepared even when it alone has more points
// than this.
constexpr qint64 kMostPointsPreparedAhead = 250000;

// Reads a string under key from a dictionary entry. A non-dictionary entry, a missing key or a
// value of another kind all give an empty string, so callers can compare against type names
// without checking kinds first.
QString entryString(const CodedValue& entry, const QString& key)
{
    const CodedValue value = entry.kind() == CodedValue::Kind::Dictionary ? entry.valueForKey(key) : CodedValue();
    return value.kind() == CodedValue::Kind::String ? value.toString() : QString();
}

// Uses the same guard as entryString, but reports absence as nullopt so callers can tell a missing
// date from any real one.
std::optional<platform::Date> entryDate(const CodedValue& entry, const QString& key)
{
    const CodedValue value = entry.kind() == CodedValue::Kind::Dictionary ? entry.valueForKey(key) : CodedValue();
    if (value.kind() != CodedValue::Kind::Date)
        return std::nullopt;
    return value.toDate();
}

// Builds one offer entry. Type and description are always present; the id, modification date,
// object date and import hash are added only when given, so the activity-types and athlete-log
// entries carry no id. shouldIgnoreExchangableObject reads entries of this shape from the peer's
// offer.
CodedValue objectInformation(const QString& type, const QString& description, const QString& uniqueId = {},
                             const std::optional<platform::Date>& modified = std::nullopt,
                             const std::optional<platform::Date>& objectDate = std::nullopt,
                             const std::optional<QString>& importHash = std::nullopt)
{
    QList<CodedValue> keys{kTarvikNetworkExchangableObjectTypeKey, kTarvikNetworkExchangableObjectDescriptionKey};
    QList<CodedValue> values{type, description};
    const auto add = [&](const QString& key, const CodedValue& value) {
        keys << key;
        values << value;
    };
    // An empty id counts as absent and is not written.
    if (!uniqueId.isEmpty())
        add(kTarvikNetworkUniqueIdExchangableObjectsKey, uniqueId);
    if (modified)
        add(kTarvikNetworkModifiedExchangableObjectsKey, *modified);
    if (objectDate)
        add(kTarvikNetworkObjectDateExchangableObjectsKey, *objectDate);
    if (importHash)
        add(kTarvikNetworkImportHashExchangableObjectsKey, *importHash);
    return CodedValue::dictionary(keys, values);
}

// The ids are sorted before wrapping, so the same set of ids always encodes in the same order.
CodedValue stringSet(const QSet<QString>& ids)
{
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    QList<CodedValue> items;
    for (const QString& id : std::as_const(sorted))
        items << id;
    return CodedValue::set(items);
}

// Accepts a set or an array and drops items that are not strings. Any other kind gives an empty
// list, so a malformed deletion list deletes nothing.
QStringList stringItems(const CodedValue& collection)
{
    QStringList strings;
    if (collection.kind() != CodedValue::Kind::Set && collection.kind() != CodedValue::Kind::Array)
        return strings;
    for (const CodedValue& item : collection.items())
        if (item.kind() == CodedValue::Kind::String)
            strings << item.toString();
    return strings;
}

// The class a requested type must come back as.
bool deliveryMatchesRequest(const CodedValue& object, const QString& requestedType)
{
    // Each known type accepts only its own class. An unknown or empty requested type, as when no
    // request is outstanding, accepts any of the four classes.
    if (requestedType == kTarvikNetworkExchangableObjectTypeActivityName)
        return object.objectAs<Activity>() != nullptr;
    if (requestedType == kTarvikNetworkExchangableObjectTypeEquipmentName)
        return object.objectAs<Equipment>() != nullptr;
    if (requestedType == kTarvikNetworkExchangableObjectTypeAthleteLogName)
        return object.objectAs<TarvikAthlete>() != nullptr;
    if (requestedType == kTarvikNetworkExchangableObjectTypeActivityTypesName)
        return object.objectAs<TarvikActivityTypes>() != nullptr;
    return object.objectAs<Activity>() || object.objectAs<Equipment>() || object.objectAs<TarvikAthlete>() ||
           object.objectAs<TarvikActivityTypes>();
}

} // namespace

// Resets the per-sync exchange and pairing state. Prepared track streams are discarded first,
// while m_exchangableActivities still lists the activities they belong to; clearing that map first
// would leave them undiscarded.
void TarvikNetwork::clearExchange()
{
    forgetPreparedActivities();
    m_peerExchangableObjects.clear();
    m_totalNumberOfPeerObjects = 0;
    m_currentPeerObjectIndex = 0;
    m_peerObjectStatusInformation = {};
    m_exchangableActivities.clear();
    m_exchangableEquipment.clear();
    m_currentPeerDownloadIndex = 0;
    m_numberOfObjectsPeerWillDownload = 0;
    m_unsavedChanges = 0;
    m_requestedObjectType.reset();
    m_peerHandedOverControl = false;
    m_paired = false;
    m_sentPairingRequest = false;
    m_awaitingPairingDecision = false;
}

// ---- this side's offer ----

QString TarvikNetwork::activityDescription(const Activity& activity)
{
    // An activity without a date gets the plain label.
    if (!activity.date())
        return platform::localized(QStringLiteral("TarvikNetwork:Activity"));
    // The formatter is created on first use and reused for every later description.
    if (!m_dateFormatter) {
        m_dateFormatter = std::make_unique<platform::DateFormatter>();
        m_dateFormatter->setDateStyle(platform::DateFormatter::DateStyle::Long);
        m_dateFormatter->setTimeStyle(platform::DateFormatter::DateStyle::Short);
    }
    return platform::localizedFormat(QStringLiteral("TarvikNetwork:Activity: %@"), m_dateFormatter->stringFromDate(*activity.date()));
}

// Rebuilds the offer and the id maps that sendExchangeableObjectChecked serves from, so only what
// is listed here can be requested as an activity or equipment item later. The activity-types entry
// comes first and is offered even when there is no data.
QList<CodedValue> TarvikNetwork::assembleExchangeableObjectsInformation()
{
    // Comes before the maps are cleared because forgetPreparedActivities finds the prepared
    // streams through m_exchangableActivities.
    forgetPreparedActivities();
    m_exchangableActivities.clear();
    m_exchangableEquipment.clear();
    QList<CodedValue> list{objectInformation(kTarvikNetworkExchangableObjectTypeActivityTypesName,
                                             platform::localized(QStringLiteral("TarvikNetwork:Activity Types")))};
    if (!m_data)
        return list;
    // In mode 1, only the preselected activities and the equipment they use are offered, with no
    // athlete log and no deletion status.
    const bool preselected = m_networkMode == 1;

    QSet<QString> preselectedEquipment;
    for (const auto& activity : std::as_const(m_preselectedActivities))
        for (const QString& id : activity->equipmentIds())
            preselectedEquipment.insert(id);
    if (const auto& store = m_data->equipmentStore())
        for (const auto& item : store->items()) {
            if (preselected && !preselectedEquipment.contains(item->uniqueId()))
                continue;
            m_exchangableEquipment.insert(item->uniqueId(), item);
            // Without a name and brand, the description falls back to the plain equipment label.
            const QString name = item->nameAndBrand().value_or(QString());
            const QString description = name.isEmpty() ? platform::localized(QStringLiteral("TarvikNetwork:Equipment"))
                                                        : platform::localizedFormat(QStringLiteral("TarvikNetwork:Equipment: %@"), name);
            list << objectInformation(kTarvikNetworkExchangableObjectTypeEquipmentName, description, item->uniqueId(), item->modifiedDate());
        }

    TarvikData::ActivityList activities;
    // Otherwise, a positive days-to-share setting narrows the activities through selection option
    // 3, and a failed selection offers no activities; a setting of zero or less offers all
    // activities.
    if (preselected)
        activities = m_preselectedActivities;
    else if (const qint64 days = m_settings->numberOfDaysToShareWithIPhoneSync(); days > 0)
        activities = m_data->activitiesMatchingSelectionOption(3, days).value_or(TarvikData::ActivityList());
    else
        activities = m_data->activities();
    for (const auto& activity : std::as_const(activities)) {
        m_exchangableActivities.insert(activity->uniqueId(), activity);
        list << objectInformation(kTarvikNetworkExchangableObjectTypeActivityName, activityDescription(*activity), activity->uniqueId(),
                                  activity->modifiedDate(), activity->date(), activity->importHash());
    }
    if (preselected)
        return list;

    // The athlete log is offered only when it has a weight history.
    if (const TarvikAthlete* athlete = m_data->athlete(); athlete && !athlete->weightHistory().isEmpty()) {
        const QString description = athlete->name().isEmpty()
                                        ? platform::localized(QStringLiteral("TarvikNetwork:Athlete Log"))
                                        : platform::localizedFormat(QStringLiteral("TarvikNetwork:Athlete Log of %@"), athlete->name());
        list << objectInformation(kTarvikNetworkExchangableObjectTypeAthleteLogName, description);
    }
    // Local deletions travel as a final entry of status type. The receiving side takes this entry
    // out of the list in filterExchangableObjectsForNormalNetworkMode instead of requesting it.
    if (const CodedValue status = exchangableObjectStatusInformation(); !status.isNil())
        list << CodedValue::dictionary({kTarvikNetworkExchangableObjectTypeKey, kTarvikNetworkExchangableObjectStatusInformationKey},
                                       {kTarvikNetworkExchangableObjectTypeStatusName, status});
    return list;
}

// Requires m_data, which assembleExchangeableObjectsInformation checks before calling. Returns nil
// when there are no local deletions of either kind, so no status entry is added.
CodedValue TarvikNetwork::exchangableObjectStatusInformation() const
{
    QList<CodedValue> keys;
    QList<CodedValue> values;
    if (const auto& deleted = m_data->deletedActivityIdsLocal(); deleted && !deleted->isEmpty()) {
        keys << kTarvikNetworkExchangableObjectStatusDeletedActivityIdsLocalKey;
        values << stringSet(*deleted);
    }
    if (const auto& store = m_data->equipmentStore())
        if (const auto& deleted = store->deletedEquipmentIdsLocal(); deleted && !deleted->isEmpty()) {
            keys << kTarvikNetworkExchangableObjectStatusDeletedEquipmentIdsLocalKey;
            values << stringSet(*deleted);
        }
    return keys.isEmpty() ? CodedValue() : CodedValue::dictionary(keys, values);
}

// The offer is assembled afresh for each send. A generated passcode is passed to
// assemblePeerInfoWithPasscode and is also sent under its own key;
// handleObjectAndPeerInformationChecked stores it against the sender's document id.
void TarvikNetwork::sendObjectAndPeerInformationWithMessage(qint32 type, const std::optional<QString>& generatedPasscode)
{
    QList<CodedValue> keys{kTarvikNetworkPairingObjectsKey, kTarvikNetworkPairingPeerInfoKey};
    QList<CodedValue> values{CodedValue::array(assembleExchangeableObjectsInformation()), assemblePeerInfoWithPasscode(generatedPasscode)};
    if (generatedPasscode) {
        keys << kTarvikNetworkGeneratedDocumentPasscodeKey;
        values << *generatedPasscode;
    }
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(type, CodedValue::dictionary(keys, values)));
}

// ---- serving the peer ----

void TarvikNetwork::setPeerDownloadInformationChecked(const CodedValue& payload)
{
    // Anything but an array is ignored and leaves the previous counters and look-ahead list in
    // place.
    if (payload.kind() != CodedValue::Kind::Array)
        return;
    // These counters feed the progress that sendExchangeableObjectChecked reports to the delegate.
    m_currentPeerDownloadIndex = 0;
    m_numberOfObjectsPeerWillDownload = payload.items().size();
    // Must run before the loop, because it also clears m_activityIdsPeerWillDownload. Only
    // activity ids are collected, in the peer's order, since prepareActivitiesAfter looks ahead
    // along that order.
    forgetPreparedActivities();
    for (const CodedValue& entry : payload.items())
        if (entryString(entry, kTarvikNetworkExchangableObjectTypeKey) == kTarvikNetworkExchangableObjectTypeActivityName)
            m_activityIdsPeerWillDownload << entryString(entry, kTarvikNetworkUniqueIdExchangableObjectsKey);
}

// The peer asks for one object at a time: the tracks of the next activities it will ask for are
// compressed on other cores meanwhile. An archive uses such a stream only while the points are
// still those it was made from.
void TarvikNetwork::prepareActivitiesAfter(const QString& uniqueId)
{
    // An id that is not in the announced list prepares nothing.
    const qsizetype at = m_activityIdsPeerWillDownload.indexOf(uniqueId);
    if (at < 0)
        return;
    // Looks ahead at most two activities per core past the requested one. With 4 cores, a request
    // at index 0 gives a window of indices 1 to 8, clipped to the list length. A reported thread
    // count below 1 counts as one core.
    const qsizetype end =
        std::min(m_activityIdsPeerWillDownload.size(), at + 1 + kActivitiesPreparedPerCore * std::max(QThread::idealThreadCount(), 1));
    qint64 pointsAhead = 0;
    qsizetype reached = at + 1;
    QList<std::shared_ptr<Activity>> next;
    for (qsizetype i = at + 1; i < end; ++i) {
        const auto activity = m_exchangableActivities.value(m_activityIdsPeerWillDownload.at(i));
        pointsAhead += activity ? activity->numberOfTrackPoints() : 0;
        // Stops once the running point count exceeds the cap, except on the first activity ahead,
        // which is always taken. With 200000 and then 100000 points ahead, the second activity
        // brings the total to 300000, so only the first is prepared and reached stops after it.
        if (pointsAhead > kMostPointsPreparedAhead && i > at + 1)
            break;
        // Activities before m_preparedActivitiesEnd were handed over by an earlier call, so each
        // is prepared only once per download list. Ids with no offered activity still advance
        // reached.
        if (activity && i >= m_preparedActivitiesEnd)
            next << activity;
        reached = i + 1;
    }
    // Never moves back, so a repeated or out-of-order request does not prepare the same activities
    // again.
    m_preparedActivitiesEnd = std::max(m_preparedActivitiesEnd, reached);
    PreparedTrackStreams::prepare(next);
}

// Discards prepared streams for every offered activity, not only the announced ones, and restarts
// the look-ahead.
void TarvikNetwork::forgetPreparedActivities()
{
    PreparedTrackStreams::discard(m_exchangableActivities.values());
    m_activityIdsPeerWillDownload.clear();
    m_preparedActivitiesEnd = 0;
}

// Serves one object request from this side's offer and data. A request that is not a dictionary is
// ignored and gets no reply.
void TarvikNetwork::sendExchangeableObjectChecked(const CodedValue& payload)
{
    if (payload.kind() != CodedValue::Kind::Dictionary)
        return;
    const QString type = entryString(payload, kTarvikNetworkExchangableObjectTypeKey);
    const QString uniqueId = entryString(payload, kTarvikNetworkUniqueIdExchangableObjectsKey);
    CodedValue object;
    // Serving an activity also starts preparing the tracks of the activities the peer announced it
    // will ask for next.
    if (type == kTarvikNetworkExchangableObjectTypeActivityName) {
        if (const auto activity = m_exchangableActivities.value(uniqueId)) {
            object = CodedValue(activity);
            prepareActivitiesAfter(uniqueId);
        }
    } else if (type == kTarvikNetworkExchangableObjectTypeEquipmentName) {
        if (const auto item = m_exchangableEquipment.value(uniqueId))
            object = CodedValue(item);
    } else if (type == kTarvikNetworkExchangableObjectTypeAthleteLogName) {
        if (m_data && m_data->athleteRef())
            object = CodedValue(m_data->athleteRef());
    } else if (type == kTarvikNetworkExchangableObjectTypeActivityTypesName) {
        if (m_data && m_data->activityTypeStore())
            object = CodedValue(m_data->activityTypeStore());
    }
    // An unknown type, or an activity or equipment id that is not in the offer, ends in a protocol
    // error and nothing is sent.
    if (object.isNil()) {
        protocolError(QStringLiteral("Error - an object (%1) was requested that we did not share: %2").arg(type, uniqueId));
        return;
    }
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kPNObjectDelivery, object));
    // The count advances only when an object is delivered. The description shown to the delegate
    // is the one the peer sent in its request.
    ++m_currentPeerDownloadIndex;
    if (m_delegate)
        m_delegate->networkPeerRequestedItem(*this, entryString(payload, kTarvikNetworkExchangableObjectDescriptionKey),
                                             m_currentPeerDownloadIndex, m_numberOfObjectsPeerWillDownload);
}

// ---- taking the peer's offer ----

void TarvikNetwork::handleObjectAndPeerInformationChecked(const CodedValue& payload, bool mayCarryPasscode)
{
    // The previous peer offer is cleared first, so a malformed message leaves an empty list, and
    // filterExchangableObjectsAndStartDownload then goes straight to hand-over or the end.
    const CodedValue list = payload.valueForKey(kTarvikNetworkPairingObjectsKey);
    const CodedValue peerInfo = payload.valueForKey(kTarvikNetworkPairingPeerInfoKey);
    const CodedValue passcode = payload.valueForKey(kTarvikNetworkGeneratedDocumentPasscodeKey);
    m_peerObjectStatusInformation = {};
    m_peerExchangableObjects.clear();
    m_currentPeerInfo = {};
    m_totalNumberOfPeerObjects = 0;
    m_currentPeerObjectIndex = 0;
    const bool wellFormed = list.kind() == CodedValue::Kind::Array && peerInfo.kind() == CodedValue::Kind::Dictionary;
    if (wellFormed) {
        m_peerExchangableObjects = list.items();
        m_totalNumberOfPeerObjects = m_peerExchangableObjects.size();
        m_currentPeerInfo = peerInfo;
    } else {
        logNetworkEvent(QStringLiteral("Peer sent an offer without a list or peer info: nothing to download"), 10);
    }
    // A passcode is stored only when the caller allows it, the offer is well formed, and both the
    // passcode and the peer's document id are non-empty.
    if (mayCarryPasscode && wellFormed && passcode.kind() == CodedValue::Kind::String && !passcode.toString().isEmpty()) {
        const QString documentId = entryString(peerInfo, kTarvikNetworkPairingDocumentIdKey);
        if (!documentId.isEmpty() && m_data && m_data->preferences())
            m_data->preferences()->addReceivedNetworkSyncPasscode(passcode.toString(), documentId);
    }
    filterExchangableObjectsAndStartDownload();
}

// Decides whether a peer entry is skipped. A deleted id is skipped, and so is an object date on or
// before the cut-off. Otherwise the entry is compared with the local copy, found by id or, failing
// that, by import hash. An entry with no local copy is downloaded.
bool TarvikNetwork::shouldIgnoreExchangableObject(const CodedValue& info, const std::optional<QSet<QString>>& deletedIds,
                                                  const QHash<QString, std::optional<platform::Date>>& modifiedById,
                                                  const std::optional<platform::Date>& cutOffDate,
                                                  const std::optional<QHash<QString, std::optional<platform::Date>>>& modifiedByImportHash)
{
    const QString uniqueId = entryString(info, kTarvikNetworkUniqueIdExchangableObjectsKey);
    if (deletedIds && deletedIds->contains(uniqueId))
        return true;
    if (cutOffDate)
        if (const auto date = entryDate(info, kTarvikNetworkObjectDateExchangableObjectsKey); date && *date <= *cutOffDate)
            return true;
    // The outer optional records whether a local copy was found; the inner one is that copy's
    // modification date, which may itself be absent.
    std::optional<std::optional<platform::Date>> localModified;
    if (const auto local = modifiedById.constFind(uniqueId); local != modifiedById.constEnd()) {
        localModified = *local;
    } else if (modifiedByImportHash) {
        const QString hash = entryString(info, kTarvikNetworkImportHashExchangableObjectsKey);
        // With no match by id and no import hash in the entry, the entry counts as new.
        if (hash.isEmpty())
            return false;
        const auto local = modifiedByImportHash->constFind(hash);
        if (local == modifiedByImportHash->constEnd())
            return false;
        localModified = *local;
    }
    if (!localModified)
        return false;
    const std::optional<platform::Date> peerModified = entryDate(info, kTarvikNetworkModifiedExchangableObjectsKey);
    // A peer entry without a modification date never replaces a local copy.
    if (!peerModified)
        return true;
    // A local copy without a date is replaced. Otherwise the peer's copy wins only when it is
    // strictly newer: local 10:00 and peer 10:05 downloads, while equal times skip.
    return *localModified && !(**localModified < *peerModified);
}

void TarvikNetwork::filterExchangableObjects()
{
    // In mode 1, nothing from the peer's offer is downloaded.
    if (m_networkMode == 1) {
        m_peerExchangableObjects.clear();
        m_totalNumberOfPeerObjects = 0;
        return;
    }
    filterExchangableObjectsForNormalNetworkMode();
}

// Builds lookups of local modification dates by id and, when the data keep an import-hash index,
// by hash. Equipment gets no hash lookup and no cut-off. The peer's status entry is set aside,
// non-dictionary entries are dropped, and entries of other types pass through unfiltered.
void TarvikNetwork::filterExchangableObjectsForNormalNetworkMode()
{
    if (!m_data)
        return;
    QHash<QString, std::optional<platform::Date>> activitiesById;
    for (const auto& activity : m_data->activities())
        activitiesById.insert(activity->uniqueId(), activity->modifiedDate());
    std::optional<QHash<QString, std::optional<platform::Date>>> activitiesByHash;
    if (const auto index = m_data->activityImportHashIndex()) {
        activitiesByHash.emplace();
        for (auto it = index->constBegin(); it != index->constEnd(); ++it)
            activitiesByHash->insert(it.key(), it.value()->modifiedDate());
    }
    QHash<QString, std::optional<platform::Date>> equipmentById;
    std::optional<QSet<QString>> deletedEquipment;
    if (const auto& store = m_data->equipmentStore()) {
        for (const auto& item : store->items())
            equipmentById.insert(item->uniqueId(), item->modifiedDate());
        deletedEquipment = store->allDeletedEquipmentIds();
    }
    const std::optional<QSet<QString>> deletedActivities = m_data->allDeletedActivityIds();
    std::optional<platform::Date> cutOff;
    // A setting of 30 days puts the cut-off 30 × 86400 seconds before now, and peer activities
    // dated at or before it are skipped.
    if (const qint64 days = m_settings->numberOfDaysToShareWithIPhoneSync(); days > 0)
        cutOff = platform::Date(platform::Date::now().timeIntervalSinceReferenceDate() - double(days) * kSecondsPerDayOfSharing);

    // remaining counts down with each kept activity. Once it reaches zero, further activities are
    // dropped without being counted as ignored.
    const qint64 limit = std::numeric_limits<qint64>::max();
    qint64 remaining = limit;
    qint64 ignoredActivities = 0;
    qint64 ignoredEquipment = 0;
    QList<CodedValue> kept;
    for (const CodedValue& entry : std::as_const(m_peerExchangableObjects)) {
        if (entry.kind() != CodedValue::Kind::Dictionary)
            continue;
        const QString type = entryString(entry, kTarvikNetworkExchangableObjectTypeKey);
        if (type == kTarvikNetworkExchangableObjectTypeActivityName) {
            if (remaining <= 0)
                continue;
            if (shouldIgnoreExchangableObject(entry, deletedActivities, activitiesById, cutOff, activitiesByHash)) {
                ++ignoredActivities;
                continue;
            }
            if (--remaining == 0)
                logNetworkEvent(QStringLiteral("Limiting number of synced activities to %1").arg(limit), 10);
        } else if (type == kTarvikNetworkExchangableObjectTypeEquipmentName) {
            if (shouldIgnoreExchangableObject(entry, deletedEquipment, equipmentById, std::nullopt, std::nullopt)) {
                ++ignoredEquipment;
                continue;
            }
        } else if (type == kTarvikNetworkExchangableObjectTypeStatusName) {
            m_peerObjectStatusInformation = entry.valueForKey(kTarvikNetworkExchangableObjectStatusInformationKey);
            continue;
        }
        kept << entry;
    }
    if (ignoredActivities > 0)
        logNetworkEvent(QStringLiteral("Ignoring %1 activities").arg(ignoredActivities));
    if (ignoredEquipment > 0)
        logNetworkEvent(QStringLiteral("Ignoring %1 equipment items").arg(ignoredEquipment));
    m_peerExchangableObjects = kept;
    m_totalNumberOfPeerObjects = kept.size();
}

// The filtered list is sent before the first request, so the peer's
// setPeerDownloadInformationChecked can count the downloads and look ahead. An empty list sends
// nothing and goes on to hand-over or the end.
void TarvikNetwork::filterExchangableObjectsAndStartDownload()
{
    filterExchangableObjects();
    if (!m_peerExchangableObjects.isEmpty())
        sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNPeerDownloadInformation,
                                                                        CodedValue::array(m_peerExchangableObjects)));
    if (m_data)
        m_data->setClearLatestImportActivityIdsWithFirstNewActivity(true);
    // Reset for each download round; storeReceivedObjectChecked counts each stored activity.
    m_numberOfActivitiesAdded = 0;
    downloadNextObjectOrFinalize();
}

// ---- downloading ----

void TarvikNetwork::downloadNextObject()
{
    // Requires a non-empty list, which every caller checks. The entry is removed before it is
    // requested, so m_peerExchangableObjects holds only what is still to be asked for.
    const CodedValue entry = m_peerExchangableObjects.takeFirst();
    if (m_delegate)
        m_delegate->networkWillDownloadNextItem(*this, entryString(entry, kTarvikNetworkExchangableObjectDescriptionKey),
                                                m_currentPeerObjectIndex, m_totalNumberOfPeerObjects);
    // Remembered so that handleObjectDelivery can check the class of the object that comes back.
    m_requestedObjectType = entryString(entry, kTarvikNetworkExchangableObjectTypeKey);
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kPNObjectRequest, entry));
}

// Requests the next object while any remain. Once the list is empty, this side ends the sync if it
// has already handed control over, and otherwise hands control to the peer.
void TarvikNetwork::downloadNextObjectOrFinalize()
{
    if (!m_peerExchangableObjects.isEmpty()) {
        downloadNextObject();
        return;
    }
    if (m_didHandoverControlToPeer) {
        finalizeDownload();
        return;
    }
    const auto handOver = [this] {
        m_didHandoverControlToPeer = true;
        sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNControlHandover));
    };
    // The second side to download also takes the peer's deletions before it hands back.
    if (!m_peerHandedOverControl) {
        handOver();
        return;
    }
    // The serial ties the deferred change to this sync. If a new sync has begun by the time the
    // data hold runs, no deletions are applied and no hand-over is sent.
    const quint64 serial = m_syncSerial;
    performDataChange([this, serial, handOver] {
        if (!isCurrentSync(serial))
            return;
        applyPeerObjectStatusInformation();
        handOver();
    });
}

// On the first hand-over received, this side starts its own download round by asking for the
// peer's offer. A hand-over that arrives after this side has handed over itself ends the sync.
void TarvikNetwork::handleControlHandover()
{
    if (m_didHandoverControlToPeer) {
        finalizeDownload();
        return;
    }
    m_peerHandedOverControl = true;
    sendNetworkMessage(TarvikNetworkMessage::networkMessageWithType(kTNExchangableObjectsRequest));
}

void TarvikNetwork::handleObjectDelivery(const CodedValue& object)
{
    // Taken and cleared at once, so a second delivery without a new request is checked against any
    // of the four classes.
    const QString requested = m_requestedObjectType.value_or(QString());
    m_requestedObjectType.reset();
    // The delegate is told, and the index advances, even when the object is then rejected.
    if (m_delegate)
        m_delegate->networkDidDownloadItem(*this, m_currentPeerObjectIndex, m_totalNumberOfPeerObjects);
    ++m_currentPeerObjectIndex;
    // An object of the wrong class, or a nil object, ends in a protocol error.
    if (!deliveryMatchesRequest(object, requested)) {
        protocolError(QStringLiteral("Error received object of unexpected class: %1").arg(object.isNil() ? QStringLiteral("(null)") : object.className()));
        return;
    }
    // Storing waits for the data hold. performDataChange replays deferred messages after the store
    // and the next request have been sent.
    const quint64 serial = m_syncSerial;
    performDataChange([this, serial, object] {
        // A sync that ended while the data were held takes nothing more.
        if (!isCurrentSync(serial))
            return;
        storeReceivedObjectChecked(object);
        continueAfterStoring();
    });
}

// Returns whether the object was one of the four stored classes, and only then does
// m_unsavedChanges grow. The undo group is opened only at grouping level zero, so a store made
// inside an open group joins that group.
bool TarvikNetwork::storeReceivedObjectChecked(const CodedValue& object)
{
    if (!m_data)
        return false;
    // Each received object is a step of its own in the document's undo.
    platform::UndoManager* undo = m_data->undoManager();
    const bool ownStep = undo && undo->groupingLevel() == 0;
    if (ownStep)
        undo->beginUndoGrouping();
    bool stored = true;
    if (const auto activity = object.objectAs<Activity>()) {
        m_data->addActivitiesFromNetworkSync({activity});
        ++m_numberOfActivitiesAdded;
    } else if (const auto item = object.objectAs<Equipment>()) {
        m_data->equipmentStore()->addEquipmentFromNetworkSync({item});
    } else if (const auto athlete = object.objectAs<TarvikAthlete>()) {
        m_data->athleteRef()->updateAthleteWithDataFrom(*athlete);
    } else if (const auto types = object.objectAs<TarvikActivityTypes>()) {
        m_data->activityTypeStore()->addUniqueTypesFrom(*types);
    } else {
        stored = false;
    }
    if (ownStep)
        undo->endUndoGrouping();
    if (stored)
        ++m_unsavedChanges;
    return stored;
}

// Keeps requesting without saving while at most m_maximumUnsavedChanges changes are pending. Past
// that, or when nothing is left to request, it saves first. With a maximum of 10, the eleventh
// stored object triggers a save before the next request.
void TarvikNetwork::continueAfterStoring()
{
    if (m_unsavedChanges <= m_maximumUnsavedChanges && !m_peerExchangableObjects.isEmpty()) {
        downloadNextObject();
        return;
    }
    requestSave([this] {
        m_unsavedChanges = 0;
        downloadNextObjectOrFinalize();
    });
}

// Asks the delegate to save, and runs saved only on success, for this same sync, while this object
// still exists. Without a delegate it acts as a failed save and closes the connection.
void TarvikNetwork::requestSave(std::function<void()> saved)
{
    const quint64 serial = m_syncSerial;
    std::weak_ptr<bool> alive = m_alive;
    // The weak pointer expires with this object, so a late answer from the delegate touches
    // nothing.
    const auto answer = [this, alive, serial, saved = std::move(saved)](bool success) {
        if (!alive.lock() || !isCurrentSync(serial))
            return;
        if (success) {
            saved();
            return;
        }
        // What was stored stays, with its undo steps.
        logNetworkEvent(QStringLiteral("Error saving document"), 10);
        closeConnection();
    };
    if (m_delegate)
        m_delegate->networkSaveData(*this, answer);
    else
        answer(false);
}

// ---- the end ----

void TarvikNetwork::finalizeDownload()
{
    // Deletions are applied and the connection is closed inside a data hold, and only for the sync
    // that asked.
    const quint64 serial = m_syncSerial;
    performDataChange([this, serial] {
        if (!isCurrentSync(serial))
            return;
        applyPeerObjectStatusInformation();
        closeConnection();
    });
}

// Applies the peer's deletion lists. The status is cleared before use, so a second call in the
// same sync deletes nothing again. Nothing is deleted in mode 1, when deletion sync is off, or
// when both lists are empty.
void TarvikNetwork::applyPeerObjectStatusInformation()
{
    if (m_networkMode == 1 || !m_data)
        return;
    const CodedValue status = m_peerObjectStatusInformation;
    m_peerObjectStatusInformation = {};
    if (m_settings->wiFiSyncSyncDeletions() && status.kind() == CodedValue::Kind::Dictionary) {
        const QStringList activityIds = stringItems(status.valueForKey(kTarvikNetworkExchangableObjectStatusDeletedActivityIdsLocalKey));
        const QStringList equipmentIds = stringItems(status.valueForKey(kTarvikNetworkExchangableObjectStatusDeletedEquipmentIdsLocalKey));
        if (!activityIds.isEmpty() || !equipmentIds.isEmpty()) {
            platform::UndoManager* undo = m_data->undoManager();
            const bool ownStep = undo && undo->groupingLevel() == 0;
            if (ownStep)
                undo->beginUndoGrouping();
            if (!activityIds.isEmpty())
                m_data->removeActivitiesWithIds(activityIds);
            if (!equipmentIds.isEmpty() && m_data->equipmentStore())
                m_data->equipmentStore()->removeEquipmentWithIds(equipmentIds);
            if (ownStep)
                undo->endUndoGrouping();
            // All deletions applied here together count as one unsaved change.
            ++m_unsavedChanges;
        }
    }
    // Saves only when changes are pending and a delegate exists. A success resets the count; a
    // failure leaves it.
    if (m_unsavedChanges < 1 || !m_delegate)
        return;
    // The sync goes on without waiting for this answer.
    std::weak_ptr<bool> alive = m_alive;
    m_delegate->networkSaveData(*this, [this, alive](bool success) {
        if (alive.lock() && success)
            m_unsavedChanges = 0;
    });
}

// Runs change at once when the data have no hold owner. Otherwise it runs later through DataHold,
// with m_waitingForDataHold set until then.
void TarvikNetwork::performDataChange(std::function<void()> change)
{
    const void* owner = m_data ? m_data->dataHoldOwner() : nullptr;
    if (!owner) {
        change();
        return;
    }
    m_waitingForDataHold = true;
    std::weak_ptr<bool> alive = m_alive;
    platform::DataHold::perform(owner, [this, alive, change = std::move(change)] {
        if (!alive.lock())
            return;
        // Cleared before change runs, so a change that starts another hold sets the flag again and
        // stops the replay below.
        m_waitingForDataHold = false;
        change();
        // What came meanwhile is handled now, in order, unless a new change waits again.
        while (!m_waitingForDataHold && !m_deferredMessages.isEmpty()) {
            const auto [message, peer] = m_deferredMessages.takeFirst();
            handleProtocolMessage(message, peer);
        }
    });
}

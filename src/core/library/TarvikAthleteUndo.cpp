/*
 * Records undo steps for changes to the athlete log, replays them, and watches every entry through
 * key-value observation. Each observed change clears the lookup caches, records the old value,
 * tells observers of the two current-item properties to read again and bumps the history counter.
 * Outside undo and redo it then lets the entry recompute its dependent body-composition values.
 * Bulk-addition notifications are counted so only the outermost pair is posted.
 */
#include "src/core/library/TarvikAthlete.h"

#include "src/core/library/UndoRecord.h"
#include "src/core/model/ActivityTrackEditing.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"

using Athlete = TarvikAthlete;

namespace {

// Context of the observations of the log's entries (compared by address).
const QString kTarvikAthleteWeightHistoryItemChangeContext =
    QStringLiteral("kTarvikAthleteWeightHistoryItemChangeContext");
// The old value is needed: registerUndoOperation stores change.oldValue in the undo record.
constexpr platform::ObservingOptions kOldAndNew = platform::ObservingOptionOld | platform::ObservingOptionNew;

// The keys whose edits change dependent body-composition values.
bool adjustsDependentKeys(const QString& key)
{
    // The same keys adjustDependendKeysForKey reacts to; other edits skip the adjustment.
    return key == u"weight" || key == u"bodyFatMass" || key == u"bodyFatPercent" || key == u"visceralFatMass"
           || key == u"visceralFatRating";
}

} // namespace

// ---- undo ----

QVariantMap Athlete::makeUndoDictionaryForOperation(const QString& operation, const QVariant& object,
                                                    const std::optional<QVariant>& value, const QString& keyPath)
{
    QVariantMap record{{kTarvikDataUndoOperationKey, operation}, {kTarvikDataUndoObjectKey, object}};
    if (value)
        record.insert(kTarvikDataUndoValueKey, value->isValid() ? *value : undoNullMarker());
    if (!keyPath.isEmpty())
        record.insert(kTarvikDataUndoKeyPathKey, keyPath);
    return record;
}

void Athlete::registerUndoOperation(const QString& operation, const QVariant& object,
                                    const platform::KeyValueChange* change, const QString& keyPath)
{
    // Without an undo manager nothing is recorded and the document is not marked dirty either.
    if (!m_undoManager)
        return;
    const std::optional<QVariant> value = change ? std::optional(change->oldValue) : std::nullopt;
    m_undoManager->registerUndo(this, &Athlete::executeUndo,
                                makeUndoDictionaryForOperation(operation, object, value, keyPath));
    m_isDirty = true;
}

void Athlete::executeUndo(const QVariantMap& record)
{
    const QString operation = record.value(kTarvikDataUndoOperationKey).toString();
    const QVariant object = record.value(kTarvikDataUndoObjectKey);
    // Each record undoes by the opposite call: added entries are removed, removed ones added back,
    // a value edit sets the old value at its key path.
    if (operation == kTarvikDataUndoWeightHistoryItemsAddedContext) {
        undoableRemoveWeightHistoryItems(platform::kvc::fromVariant<ItemList>(object));
    } else if (operation == kTarvikDataUndoWeightHistoryItemsRemovedContext) {
        undoableAddWeightHistoryItems(platform::kvc::fromVariant<ItemList>(object));
    } else if (operation == kTarvikDataUndoWeightHistoryValueChangedContext) {
        const QString keyPath = undoRecordKeyPath(record);
        if (const ItemRef item = platform::kvc::fromVariant<ItemRef>(object); item && !keyPath.isEmpty())
            item->setValueForKey(undoRecordValue(record), keyPath);
    }
}

// ---- observation of the entries ----

void Athlete::addObserverForWeightHistoryItem(Item& item)
{
    if (!m_observingWeightHistory)
        return;
    for (const QString& key : Item::observableKeys())
        item.addObserver(this, key, kOldAndNew, &kTarvikAthleteWeightHistoryItemChangeContext);
}

void Athlete::removeObserverForWeightHistoryItem(Item& item)
{
    if (!m_observingWeightHistory)
        return;
    for (const QString& key : Item::observableKeys())
        item.removeObserver(this, key, &kTarvikAthleteWeightHistoryItemChangeContext);
}

void Athlete::addAllObservers()
{
    for (const ItemRef& item : std::as_const(m_weightHistory))
        addObserverForWeightHistoryItem(*item);
}

void Athlete::removeAllObservers()
{
    for (const ItemRef& item : std::as_const(m_weightHistory))
        removeObserverForWeightHistoryItem(*item);
}

void Athlete::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                     const platform::KeyValueChange& change, const void* context)
{
    // Contexts compare by address, so only observations registered above reach entryDidChange.
    if (context != &kTarvikAthleteWeightHistoryItemChangeContext)
        return;
    if (auto* item = dynamic_cast<Item*>(object))
        entryDidChange(keyPath, *item, change);
}

void Athlete::entryDidChange(const QString& keyPath, Item& item, const platform::KeyValueChange& change)
{
    // A changed date or value can alter the sort order and every cached lookup, so all three
    // caches go first.
    clearCachedSortedWeightHistory();
    registerUndoOperation(kTarvikDataUndoWeightHistoryValueChangedContext,
                          QVariant::fromValue(item.shared_from_this()), &change, keyPath);
    notifyCurrentPropertiesChanged();
    setHistoryUpdateCounter(m_historyUpdateCounter + 1);
    // A replay restores the dependent values from their own records; adjusting again would
    // record changes of its own.
    if (m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing()))
        return;
    // The guard stops recursion: adjusting after a weight edit sets body-fat mass, which comes
    // back here and returns at once.
    if (m_autoAdjustingDependendKeys || !adjustsDependentKeys(keyPath))
        return;
    m_autoAdjustingDependendKeys = true;
    item.adjustDependendKeysForKey(keyPath);
    m_autoAdjustingDependendKeys = false;
}

void Athlete::notifyCurrentPropertiesChanged()
{
    m_currentAccumulatedHistoryItem.reset();
    // An empty will and did pair makes observers read both properties again.
    for (const QString key : {"currentHistoryItem", "currentAccumulatedHistoryItem"}) {
        willChangeValueForKey(key);
        didChangeValueForKey(key);
    }
}

void Athlete::clearCachedSortedWeightHistory()
{
    m_cachedSortedWeightHistory.reset();
    m_cachedDatedSortedWeightHistory.reset();
    m_cachedWeightHistoryItems.clear();
}

// ---- bulk additions ----

void Athlete::sendAddMultipleEntryWillBeginNotification()
{
    // Only the outermost begin posts. Example: a sync run opens one (count 1, posted), an import
    // inside it opens and closes a second (2, then 1, nothing posted), and the run's close posts
    // the did notification at 0.
    if (m_sentNumberOfAddMultipleEntryWillBeginNotifications == 0)
        platform::NotificationCenter::defaultCenter().post(kTarvikDataWillAddMultipleAthleteLogEntriesNotificationName,
                                                           this);
    ++m_sentNumberOfAddMultipleEntryWillBeginNotifications;
}

void Athlete::sendAddMultipleEntryDidEndNotification()
{
    // An end without a matching begin is ignored, so the count never goes negative.
    if (m_sentNumberOfAddMultipleEntryWillBeginNotifications <= 0)
        return;
    if (--m_sentNumberOfAddMultipleEntryWillBeginNotifications == 0)
        platform::NotificationCenter::defaultCenter().post(kTarvikDataDidAddMultipleAthleteLogEntriesNotificationName,
                                                           this);
}

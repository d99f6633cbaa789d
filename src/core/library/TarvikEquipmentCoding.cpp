/*
 * Writes the store to a keyed archive and builds one back from it. Encoding stores the items in
 * order, always marks the types as upgraded, and writes each tombstone set either as a sorted set
 * or as nil. Decoding reads every value before it makes the store. It then adds the items through
 * the internal add and drops tombstones whose items are present. Registration runs once and
 * registers the item class before the store's decoder.
 */
#include "src/core/library/TarvikEquipment.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using platform::CodedValue;
using Store = TarvikEquipment;

namespace {

const QString kItemsKey = QStringLiteral("items");
const QString kItemClass = QStringLiteral("Equipment");
// Written YES on every save; an archive without it holds type names on its items.
const QString kUpgradedTypesKey = QStringLiteral("didUpgradeActivityTypesToV3");
const QString kDeletedGlobalKey = QStringLiteral("deletedEquipmentIdsGlobal");
const QString kDeletedLocalKey = QStringLiteral("deletedEquipmentIdsLocal");

// Absent sets stay nil, so decoding can tell "none" from "empty". Ids are sorted so that equal
// sets are written the same way, e.g. {"b","a"} is written as ["a","b"].
CodedValue codedIds(const std::optional<Store::IdSet>& ids)
{
    if (!ids)
        return CodedValue();
    QStringList sorted(ids->cbegin(), ids->cend());
    sorted.sort();
    QList<CodedValue> items;
    for (const QString& equipmentId : std::as_const(sorted))
        items.append(CodedValue(equipmentId));
    return CodedValue::set(items);
}

// A nil value comes back as none. An empty archived set comes back as an empty set here; the
// decoder's sanitizing step then decides whether it survives.
std::optional<Store::IdSet> decodeIds(platform::KeyedUnarchiver& coder, const QString& key)
{
    const CodedValue ids = decodeSetOfStringsForKey(coder, key);
    if (ids.isNil())
        return std::nullopt;
    Store::IdSet set;
    for (const CodedValue& equipmentId : ids.items())
        set.insert(equipmentId.toString());
    return set;
}

} // namespace

void Store::registerCoding()
{
    static std::once_flag once;
    // Equipment is registered first so that the items inside the "items" array can be decoded once
    // the store's class is known.
    std::call_once(once, [] {
        Equipment::registerCoding();
        platform::registerCodingClass<Store>(QStringLiteral("TarvikEquipment"), platform::ArchiveClass::Object,
                                             &Store::decode);
    });
}

void Store::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QList<CodedValue> items;
    items.reserve(m_items.size());
    for (const ItemRef& item : m_items)
        items.append(CodedValue(item));
    coder.encodeObject(CodedValue::array(items, true), kItemsKey);
    coder.encodeBool(true, kUpgradedTypesKey);
    coder.encodeObject(codedIds(m_deletedEquipmentIdsGlobal), kDeletedGlobalKey);
    coder.encodeObject(codedIds(m_deletedEquipmentIdsLocal), kDeletedLocalKey);
}

platform::Ref<Store> Store::decode(platform::KeyedUnarchiver& coder)
{
    // Everything is read before the store is built: a value of the wrong class fails the
    // whole part and leaves no half-built store behind.
    const CodedValue items = decodeMutableArrayOfObjectsOfClass(coder, kItemClass, kItemsKey);
    const bool didUpgradeActivityTypes = coder.decodeBool(kUpgradedTypesKey);
    const std::optional<IdSet> deletedGlobal = decodeIds(coder, kDeletedGlobalKey);
    const std::optional<IdSet> deletedLocal = decodeIds(coder, kDeletedLocalKey);

    auto store = std::make_shared<Store>();
    // The new store is not observing yet, so adding the items leaves no undo records.
    for (const CodedValue& item : items.items())
        store->internalAddEquipment(item.objectAs<Equipment>());
    store->m_didUpgradeActivityTypes = didUpgradeActivityTypes;
    // Tombstones of items that are present are stale: the item came back.
    store->m_deletedEquipmentIdsGlobal = store->sanitizedIdsSet(deletedGlobal);
    store->m_deletedEquipmentIdsLocal = store->sanitizedIdsSet(deletedLocal);
    return store;
}

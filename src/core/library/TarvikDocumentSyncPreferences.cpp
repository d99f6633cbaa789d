/*
 * Holds a document's ordered list of sync items and offers lookup by type, reading and writing of
 * each item's info, insertion of missing types, handing out of secrets, and archiving. Lookup
 * scans the list and returns the first item of a type. addItemsWithType refuses a type already
 * listed. The secrets are kept so that items added later receive them too. Encoding skips
 * temporary items, and decoding falls back to the default list when no items array can be read.
 */
#include "src/core/library/TarvikDocumentSyncPreferences.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <algorithm>
#include <mutex>

using platform::CodedValue;
using Sync = TarvikDocumentSyncPreferences;

namespace {

// Serves as both the archive key and the property name observers watch.
const QString kItemsKey = QStringLiteral("items");
// Suunto App and Polar join after local device, Garmin Connect, Movescount and Strava.
constexpr qsizetype kUpgradeBase = 4;

TarvikSyncItem::Ref serviceItem(int type, const Sync::Info& info)
{
    // The item is active exactly when info has a value.
    return TarvikSyncItem::itemWithType(type, info.has_value(), info);
}

} // namespace

const platform::KeyTable& Sync::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Sync>(&Object::staticKeyTable()).readOnly(QStringLiteral("items"), &Sync::items).build();
    return table;
}

Sync::ItemList Sync::defaultItemsWithInfo(const Info& garminConnectInfo, const Info& suuntoMovescountInfo,
                                          const Info& stravaInfo, const Info& runKeeperInfo, const Info&,
                                          const Info& withingsInfo, const Info& fitbitInfo, const Info& suuntoAppInfo,
                                          const Info& polarInfo)
{
    return {
        TarvikSyncItem::itemWithType(TarvikSyncItemTypeLocalDevice, true, std::nullopt),
        serviceItem(TarvikSyncItemTypeGarminConnect, garminConnectInfo),
        serviceItem(TarvikSyncItemTypeSuuntoMovescount, suuntoMovescountInfo),
        serviceItem(TarvikSyncItemTypeStrava, stravaInfo),
        serviceItem(TarvikSyncItemTypeSuuntoApp, suuntoAppInfo),
        serviceItem(TarvikSyncItemTypePolar, polarInfo),
        serviceItem(TarvikSyncItemTypeRunKeeper, runKeeperInfo),
        serviceItem(TarvikSyncItemTypeWithings, withingsInfo),
        serviceItem(TarvikSyncItemTypeFitbit, fitbitInfo),
        TarvikSyncItem::itemWithType(TarvikSyncItemTypeUserFolder, false, std::nullopt),
    };
}

Sync::TarvikDocumentSyncPreferences(ItemList items) : m_items(std::move(items)) {}

// With all nine infos empty, only the local device item is active.
Sync::TarvikDocumentSyncPreferences()
    : Sync(defaultItemsWithInfo({}, {}, {}, {}, {}, {}, {}, {}, {}))
{
}

TarvikSyncItem::Ref Sync::itemForType(int type) const
{
    // The first match wins. Null is returned when no item has the type.
    for (const TarvikSyncItem::Ref& item : m_items)
        if (item->type() == type)
            return item;
    return nullptr;
}

Sync::Info Sync::infoForType(int type) const
{
    const TarvikSyncItem::Ref item = itemForType(type);
    return item ? item->info() : std::nullopt;
}

void Sync::setInfoForType(const Info& info, int type)
{
    if (const TarvikSyncItem::Ref item = itemForType(type))
        item->setInfo(info);
}

void Sync::addItemsWithType(int type, qsizetype index)
{
    if (itemForType(type))
        return;
    auto item = TarvikSyncItem::itemWithType(type, false, std::nullopt);
    // A new item gets the secrets attached so far, which stay null until attachSecrets has been
    // called.
    item->attachSecrets(m_secrets);
    // A changed copy replaces the list, so setAndNotify stores a new list and observers of "items"
    // are told.
    ItemList items = m_items;
    // The index is clamped: -3 becomes 0, and 99 on a list of six items becomes 6, which appends.
    items.insert(std::clamp<qsizetype>(index, 0, items.size()), std::move(item));
    setAndNotify(m_items, std::move(items), kItemsKey);
}

void Sync::upgradeMissingItems()
{
    const qsizetype base = std::min(m_items.size(), kUpgradeBase);
    addItemsWithType(TarvikSyncItemTypeSuuntoApp, base);
    addItemsWithType(TarvikSyncItemTypePolar, base + 1);
}

void Sync::attachSecrets(std::shared_ptr<const DocumentSecrets> secrets)
{
    m_secrets = std::move(secrets);
    for (const TarvikSyncItem::Ref& item : m_items)
        item->attachSecrets(m_secrets);
}

void Sync::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TarvikSyncItem::registerCoding();
        platform::registerCodingClass<Sync>(QStringLiteral("TarvikDocumentSyncPreferences"),
                                            platform::ArchiveClass::Object, &Sync::decode);
    });
}

void Sync::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QList<CodedValue> items;
    // Temporary items are left out, so they do not survive saving and reloading.
    for (const TarvikSyncItem::Ref& item : m_items)
        if (!item->temporaryItem())
            items.append(CodedValue(item));
    coder.encodeObject(CodedValue::array(std::move(items)), kItemsKey);
}

Sync::Ref Sync::decode(platform::KeyedUnarchiver& coder)
{
    const auto items = plaincoding::decodeArrayOf<TarvikSyncItem>(coder, QStringLiteral("TarvikSyncItem"), kItemsKey);
    // A missing or unreadable items array gives the default list. Decoded items receive no secrets
    // until attachSecrets is called.
    return items ? std::make_shared<Sync>(*items) : std::make_shared<Sync>();
}

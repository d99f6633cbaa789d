/*
 * Saves and restores the activity-type store and makes detached copies of it. encodeWithCoder
 * writes the type list, the default type's id, the sorted pace ids and a true value under every
 * upgrade flag. decode reads every value first. It then builds a store from initForCopying and
 * either sets up the built-in types or adopts the archived ones, merging in types from versions
 * whose flags are missing. Finally it resolves the default and the pace set and applies the
 * one-time upgrades. copy gives the copied store its own default object, looked up by id.
 */
#include "src/core/library/TarvikActivityTypes.h"

#include "src/core/library/BuiltInActivityTypes.h"

#include "framework/common/CoderAdditions.h"
#include "framework/drawing/QZColorList.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Localization.h"

#include <algorithm>
#include <mutex>

using platform::CodedValue;
using Types = TarvikActivityTypes;

namespace {

const QString kItemsKey = QStringLiteral("items");
const QString kDefaultTypeIdKey = QStringLiteral("defaultTypeId");
const QString kIdsOfTypesUsingPaceKey = QStringLiteral("idsOfTypesUsingPace");
const QString kTypeClass = QStringLiteral("TarvikActivityType");

// Written YES on every save; an archive without one gets that version's upgrade once.
const QString kNauticalUnitsFlag = QStringLiteral("updated_v400_nauticalUnits");
const QString kLocalTimezoneFlag = QStringLiteral("updated_v512_alwaysUsesLocalTimezone");

QString versionFlag(int version)
{
    return QStringLiteral("updated_v%1").arg(version);
}

QStringList upgradeFlags()
{
    return {versionFlag(322), versionFlag(340), versionFlag(400), kNauticalUnitsFlag, versionFlag(440),
            versionFlag(500), kLocalTimezoneFlag, versionFlag(531)};
}

} // namespace

void Types::registerCoding()
{
    // Registration runs once however often this is called; the type class is registered first so
    // that the items of a store archive can be decoded as objects of that class.
    static std::once_flag once;
    std::call_once(once, [] {
        TarvikActivityType::registerCoding();
        platform::registerCodingClass<Types>(QStringLiteral("TarvikActivityTypes"), platform::ArchiveClass::Object,
                                             &Types::decode);
    });
}

void Types::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QList<CodedValue> items;
    for (const TypeRef& type : m_items)
        items.append(CodedValue(type));
    coder.encodeObject(CodedValue::array(items, true), kItemsKey);
    // No key is written for a null default or one with an empty id; decode reads the absent key
    // back as the placeholder.
    if (m_defaultActivityType && !m_defaultActivityType->uniqueId().isEmpty())
        coder.encodeObject(CodedValue(m_defaultActivityType->uniqueId()), kDefaultTypeIdKey);
    // The set is sorted so that the same ids are written in the same order on every save.
    QStringList paceIds(m_idsOfTypesUsingPace.begin(), m_idsOfTypesUsingPace.end());
    paceIds.sort();
    QList<CodedValue> pace;
    for (const QString& typeId : paceIds)
        pace.append(CodedValue(typeId));
    coder.encodeObject(CodedValue::set(pace, true), kIdsOfTypesUsingPaceKey);
    // Every flag is written true, so a saved archive never gets an upgrade again when it is read
    // back.
    for (const QString& flag : upgradeFlags())
        coder.encodeBool(true, flag);
}

platform::Ref<Types> Types::decode(platform::KeyedUnarchiver& coder)
{
    // Everything is read before the store is built, so that a value of the wrong class
    // fails the whole archive and leaves no half-built store behind.
    const CodedValue items = decodeMutableArrayOfObjectsOfClass(coder, kTypeClass, kItemsKey);
    const CodedValue defaultTypeId = decodeStringForKey(coder, kDefaultTypeIdKey);
    const CodedValue paceIds = decodeSetOfStringsForKey(coder, kIdsOfTypesUsingPaceKey);
    // Collects each flag not read as true; these choose which built-in types, pace ids and type
    // settings are added below.
    QSet<QString> missingFlags;
    for (const QString& flag : upgradeFlags())
        if (!coder.decodeBool(flag))
            missingFlags.insert(flag);

    const platform::Ref<Types> store = initForCopying();
    // An archive without an item list gets the built-in set instead of an empty store.
    if (items.isNil()) {
        store->setupDefaults();
    } else {
        TypeList types;
        QSet<QString> ids;
        for (const CodedValue& item : items.items()) {
            types.append(item.objectAs<TarvikActivityType>());
            ids.insert(types.last()->uniqueId());
        }
        // For example, an archive lacking "updated_v500" receives the types that version 500
        // added, except those whose id it already has.
        for (int version : builtInActivityTypeVersions()) {
            if (!missingFlags.contains(versionFlag(version)))
                continue;
            for (const TypeRef& added :
                 defaultActivityTypesAddedInVersion(version, store.get(), QZColorList::sharedColorList()))
                // One object per id, also when the type came back another way.
                if (!ids.contains(added->uniqueId())) {
                    types.append(added);
                    ids.insert(added->uniqueId());
                }
        }
        // Only unnamed types are counted, so two of them in list order get the numbers 1 and 2 in
        // the localized format.
        qint64 unnamed = 0;
        for (const TypeRef& type : std::as_const(types)) {
            type->setOwner(store.get());
            if (type->name().isEmpty())
                type->setName(platform::localizedFormat(QStringLiteral("AT:NAME:Unnamed %ld"), ++unnamed));
            store->internalAddActivityType(type);
        }
    }

    // The default is cleared first and then set through setActivityType, which tells the chosen
    // type, unlike setDefaultActivityType. An unknown id leaves the store with no default.
    store->m_defaultActivityType = nullptr;
    const TypeRef defaultType =
        defaultTypeId.isNil() ? store->m_nullPlaceHolder : store->activityTypeForId(defaultTypeId.toString());
    if (defaultType)
        store->setActivityType(defaultType, true);

    // The archived ids replace the store's set; when the key is absent, the set stays as
    // construction left it.
    if (!paceIds.isNil()) {
        store->m_idsOfTypesUsingPace.clear();
        for (const CodedValue& typeId : paceIds.items())
            store->m_idsOfTypesUsingPace.insert(typeId.toString());
    }
    // Archives lacking the version 322 flag get these two ids added on top of the archived set.
    if (missingFlags.contains(versionFlag(322))) {
        store->m_idsOfTypesUsingPace.insert(QStringLiteral("Orienteering"));
        store->m_idsOfTypesUsingPace.insert(QStringLiteral("Track and Field"));
    }
    // Only ids present in the store are changed; a missing type is skipped.
    if (missingFlags.contains(kNauticalUnitsFlag))
        for (const QString typeId : {"Sailing", "Power Boating", "Fishing", "Flying"})
            if (const TypeRef type = store->activityTypeForId(typeId))
                type->setUsesNauticalUnits(true);
    if (missingFlags.contains(kLocalTimezoneFlag))
        for (const QString typeId : {"Exercise Biking", "Roller Biking"})
            if (const TypeRef type = store->activityTypeForId(typeId))
                type->setAlwaysUsesLocalTimezone(true);
    return store;
}

// The default is looked up by id in the copy, so it is the copy's own object: an empty id or no
// default gives the copy's placeholder, and an id the copy lacks gives none.
platform::Ref<Types> Types::copy() const
{
    const platform::Ref<Types> copied = initForCopying();
    copied->adoptCopiesOf(*this);
    const QString defaultId = m_defaultActivityType ? m_defaultActivityType->uniqueId() : QString();
    const TypeRef defaultType = defaultId.isEmpty() ? copied->m_nullPlaceHolder : copied->activityTypeForId(defaultId);
    copied->m_defaultActivityType = defaultType;
    return copied;
}

/*
 * Holds the set of activity types a document uses, with lookup indexes by id, by lower-cased name,
 * by lower-cased translated name and by translated category. Additions and removals go through
 * internalAddActivityType and internalRemoveActivityType, which send notifications for the items
 * key and keep the indexes in step. The public add and remove also record undo and start or stop
 * observing the type. A new store copies a cached built-in set, which is rebuilt when the string
 * tables change, while the copying constructor starts with no types. Each type points back at its
 * store as owner, and the destructor clears that pointer.
 */
#include "src/core/library/TarvikActivityTypes.h"

#include "src/core/library/BuiltInActivityTypes.h"

#include "framework/common/FileWrapperArchiving.h"
#include "framework/drawing/QZColorList.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/core/SortDescriptor.h"

#include <algorithm>
#include <mutex>

using platform::Color;
using Types = TarvikActivityTypes;

// The dependsOn entries make observers of the sorted lists and of localizedCategories hear a
// change whenever items changes.
const platform::KeyTable& Types::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Types>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("items"), &Types::items)
            .property(QStringLiteral("defaultActivityType"), &Types::defaultActivityType, &Types::setDefaultActivityType)
            .readOnly(QStringLiteral("nullPlaceHolder"), &Types::nullPlaceHolder)
            .readOnly(QStringLiteral("sortedItems"), &Types::sortedItems)
            .readOnly(QStringLiteral("sortedItemsWithPlaceholder"), &Types::sortedItemsWithPlaceholder)
            .readOnly(QStringLiteral("localizedCategories"), &Types::localizedCategories)
            .readOnly(QStringLiteral("availableIntensityAssignments"), &Types::availableIntensityAssignments)
            .property(QStringLiteral("isDirty"), &Types::isDirty, &Types::setIsDirty)
            .dependsOn(QStringLiteral("sortedItems"), {QStringLiteral("items")})
            .dependsOn(QStringLiteral("sortedItemsWithPlaceholder"), {QStringLiteral("items")})
            .dependsOn(QStringLiteral("localizedCategories"), {QStringLiteral("items")})
            .build();
    return table;
}

// ---- set-up ----

Types::TarvikActivityTypes(ForCopying)
{
    // A store made this way has only the placeholder as its default and no types; the plain
    // constructor adds the built-in ones.
    setupNullPlaceholder();
    m_defaultActivityType = m_nullPlaceHolder;
    setupAvailableIntensityAssignments();
}

Types::TarvikActivityTypes() : TarvikActivityTypes(ForCopying{})
{
    setupDefaults();
}

platform::Ref<Types> Types::initForCopying()
{
    return platform::Ref<Types>(new Types(ForCopying{}));
}

Types::~TarvikActivityTypes()
{
    // Types outlive the store in undo records and other stores: they must not call back.
    stopObservingData();
    for (const TypeRef& type : std::as_const(m_items))
        if (type->owner() == this)
            type->setOwner(nullptr);
}

platform::Ref<Types> Types::selfRef() const
{
    // This needs the store to be held by a shared pointer already; const is cast away so
    // fileWrapper can archive the store as a plain object value.
    return std::static_pointer_cast<Types>(std::const_pointer_cast<Object>(shared_from_this()));
}

void Types::setupDefaults()
{
    const platform::Ref<const Types> builtIn = builtInTypes();
    adoptCopiesOf(*builtIn);
    // The pace ids are copied as plain strings, while the types are copied one by one in
    // adoptCopiesOf.
    m_idsOfTypesUsingPace = builtIn->m_idsOfTypesUsingPace;
}

// The built-in set as a new store holds it, made once and copied: an import run makes a store
// for its data set, and making a hundred types with their translated indexes costs several
// times what copying them does. It is made again after the string tables change, since the
// indexes hold translations.
platform::Ref<const Types> Types::builtInTypes()
{
    static std::mutex mutex;
    static platform::Ref<const Types> made;
    static quint64 madeWithTables = 0;
    std::lock_guard lock(mutex);
    // The cached set is reused only when it was made under the current string tables generation;
    // otherwise it is made again below.
    const quint64 tables = platform::Localization::tablesGeneration();
    if (made && madeWithTables == tables)
        return made;
    // The generation from before making it: a table loaded for it only costs one more making.
    const platform::Ref<Types> types = initForCopying();
    for (const TypeRef& type : defaultActivityTypes(types.get(), QZColorList::sharedColorList()))
        types->internalAddActivityType(type);
    for (const QString& typeId : defaultIdsOfTypesUsingPace())
        types->m_idsOfTypesUsingPace.insert(typeId);
    made = types;
    madeWithTables = tables;
    return made;
}

// Into a store that holds no type yet, which nothing observes: the name and category indexes
// hold no types and are shared as they stand.
void Types::adoptCopiesOf(const Types& other)
{
    m_items.reserve(other.m_items.size());
    m_idIndex.reserve(other.m_idIndex.size());
    for (const TypeRef& type : other.m_items) {
        // The copies, not the cached types, get this store as owner and fill its id index.
        const TypeRef duplicate = type->copy();
        duplicate->setOwner(this);
        m_items.append(duplicate);
        m_idIndex.insert(duplicate->uniqueId(), duplicate);
    }
    m_nameIndex = other.m_nameIndex;
    m_localizedNames = other.m_localizedNames;
    m_localizedCategories = other.m_localizedCategories;
}

void Types::setupNullPlaceholder()
{
    // The placeholder is in neither items nor any index; it only heads sortedItemsWithPlaceholder
    // and serves as the first default.
    m_nullPlaceHolder = std::make_shared<TarvikActivityType>();
    m_nullPlaceHolder->setName(QStringLiteral("None"));
}

void Types::setupAvailableIntensityAssignments()
{
    const QStringList names = {QStringLiteral("IA:none"), QStringLiteral("IA:Run Pace"), QStringLiteral("IA:Power"),
                               QStringLiteral("IA:Swim Pace"), QStringLiteral("IA:Trimp")};
    m_availableIntensityAssignments.clear();
    // Each mapping's value is its position in names, so "IA:none" is 0 and "IA:Trimp" is 4;
    // reordering the list changes what stored intensity values mean.
    for (int value = 0; value < names.size(); ++value)
        m_availableIntensityAssignments.append(
            TarvikEnumDescriptionMapping::mappingWithValue(unsigned(value), platform::localized(names.at(value))));
}

// ---- default type ----

void Types::setDefaultActivityType(const TypeRef& type)
{
    setAndNotify(m_defaultActivityType, type, QStringLiteral("defaultActivityType"));
}

void Types::setActivityType(const TypeRef& type, bool isDefault)
{
    const TypeRef old = m_defaultActivityType;
    // Setting a default returns early when the type already is the default; clearing returns early
    // for a null type or one that is not the default.
    if (isDefault ? old == type : (!type || old != type))
        return;
    // changed is the new type when it differs from the old default, and null when clearing. For
    // example, making B the default over A notifies both, while clearing A notifies only A and
    // leaves the default null, not the placeholder.
    const TypeRef changed = type != old ? type : nullptr;
    const QString key = QStringLiteral("isDefault");
    // The will and did calls nest with old outside changed, so observers see isDefault change on
    // both types around one change of defaultActivityType.
    if (old)
        old->willChangeValueForKey(key);
    if (changed)
        changed->willChangeValueForKey(key);
    setDefaultActivityType(isDefault ? type : nullptr);
    if (changed)
        changed->didChangeValueForKey(key);
    if (old)
        old->didChangeValueForKey(key);
}

// ---- lookups ----

Types::TypeRef Types::existingActivityTypeForIdOrName(const QString& text) const
{
    // Ids match exactly; names and translations match ignoring case through their lower-cased
    // keys, so "running" finds a type named "Running".
    if (text.isEmpty())
        return nullptr;
    if (TypeRef type = m_idIndex.value(text))
        return type;
    const QString lowered = text.toLower();
    const auto byName = m_nameIndex.constFind(lowered);
    if (byName != m_nameIndex.constEnd())
        return m_idIndex.value(*byName);
    const auto byTranslation = m_localizedNames.constFind(lowered);
    return byTranslation != m_localizedNames.constEnd() ? m_idIndex.value(byTranslation->uniqueId) : nullptr;
}

Types::TypeRef Types::activityTypeForIdOrName(const QString& text, bool create)
{
    TypeRef type = existingActivityTypeForIdOrName(text);
    // A missing type is made as a misc type named by the text, with a fresh id, and is added with
    // undo and observing.
    if (!type && create && !text.isEmpty()) {
        type = makeMiscType(text);
        addActivityType(type);
    }
    return type;
}

Types::TypeRef Types::makeMiscType(const QString& name)
{
    return TarvikActivityType::activityTypeWithOwner(this, TarvikActivityType::newUniqueId(), name,
                                                     QStringLiteral("atb_other"),
                                                     TarvikActivityType::defaultColorForCategory(ActivityCategory::Misc),
                                                     ActivityCategory::Misc, TarvikIntensityAssignmentNone, false, false);
}

std::optional<QString> Types::localizedNameForId(const QString& typeId) const
{
    const TypeRef type = activityTypeForId(typeId);
    return type ? std::optional(type->localizedName()) : std::nullopt;
}

Color Types::colorForId(const QString& typeId) const
{
    const TypeRef type = activityTypeForId(typeId);
    return type ? type->color() : Color();
}

std::optional<QString> Types::imageFilenameForId(const QString& typeId) const
{
    const TypeRef type = activityTypeForId(typeId);
    return type ? std::optional(type->imageName()) : std::nullopt;
}

platform::Image Types::imageForId(const QString& typeId, const Color& color, QSizeF size) const
{
    const TypeRef type = activityTypeForId(typeId);
    return type ? type->imageWithColor(color, size) : platform::Image();
}

std::optional<QString> Types::swimmingActivityTypeId() const
{
    const QString swimming = QStringLiteral("Swimming");
    // The id is returned only when a type with exactly that id is in the store.
    return m_idIndex.contains(swimming) ? std::optional(swimming) : std::nullopt;
}

QString Types::nameForLocalizedName(const QString& text) const
{
    const auto entry = m_localizedNames.constFind(text.toLower());
    // Text with no entry comes back unchanged, so a name that is already normalized passes
    // straight through.
    return entry != m_localizedNames.constEnd() ? entry->normalizedName : text;
}

QString Types::categoryForLocalizedCategory(const QString& text) const
{
    const auto entry = m_localizedCategories.constFind(text.toLower());
    return entry != m_localizedCategories.constEnd() ? entry->normalizedCategoryName : text;
}

Types::TypeList Types::sortedItems() const
{
    static const QList<platform::SortDescriptorRef> byName = {std::make_shared<platform::SortDescriptor>(
        QStringLiteral("localizedName"), true, platform::SortDescriptor::Comparison::LocalizedCompare)};
    return platform::sortedUsingDescriptors(m_items, byName);
}

Types::TypeList Types::sortedItemsWithPlaceholder() const
{
    // The placeholder always comes first, ahead of the sorted types.
    return TypeList{m_nullPlaceHolder} + sortedItems();
}

QStringList Types::localizedCategories() const
{
    QStringList names;
    for (const CategoryEntry& entry : m_localizedCategories)
        names.append(entry.name);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

std::optional<Types::TypeList> Types::usedTypesInActivities(bool activities, bool equipment) const
{
    TypeList used;
    for (const TypeRef& type : m_items)
        if ((activities && type->activityUsageCounter() > 0) || (equipment && type->equipmentUsageCounter() > 0))
            used.append(type);
    // When no type matches, the result is nullopt rather than an empty list.
    return used.isEmpty() ? std::nullopt : std::optional(used);
}

Color Types::colorWithName(const QString& name, const QString& prefix)
{
    return colorWithName(name, prefix, QZColorList::sharedColorList());
}

Color Types::colorWithName(const QString& name, const QString& prefix, const QZColorList& colors)
{
    // The name is lowered and its spaces become underscores, so "Trail Running" with prefix "at_"
    // looks up "at_trail_running".
    return colors.colorWithName(prefix + name.toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
}

bool Types::usesPaceForActivityType(const QString& typeId) const
{
    return !typeId.isEmpty() && m_idsOfTypesUsingPace.contains(typeId);
}

void Types::toggleUsesPaceForActivityType(const QString& typeId)
{
    if (typeId.isEmpty())
        return;
    // remove returns false when the id was absent, so this toggles: absent ids are added and
    // present ones removed.
    if (!m_idsOfTypesUsingPace.remove(typeId))
        m_idsOfTypesUsingPace.insert(typeId);
}

std::optional<Types::TypeList> Types::activityTypesWithPendingAchievements() const
{
    TypeList types;
    for (const TypeRef& type : m_items)
        if (!type->pendingAchievements().isEmpty() && type->totalsCounter())
            types.append(type);
    return types.isEmpty() ? std::nullopt : std::optional(types);
}

void Types::consumePendingAchievementsOfTypes(const TypeList& types)
{
    for (const TypeRef& type : types)
        type->consumePendingAchievements();
}

// ---- indexes ----

void Types::addActivityTypeToIndexes(const TypeRef& type)
{
    m_idIndex.insert(type->uniqueId(), type);
    addActivityTypeToNameIndexes(*type);
    addCategoryToIndex(type->category());
}

void Types::addActivityTypeToNameIndexes(const TarvikActivityType& type)
{
    const QString translated = type.localizedName();
    m_nameIndex.insert(type.name().toLower(), type.uniqueId());
    // Both maps are keyed by the lowered text, and inserting replaces any entry another type
    // already had under the same key.
    m_localizedNames.insert(translated.toLower(), NameEntry{type.uniqueId(), type.name(), translated});
}

void Types::addCategoryToIndex(const QString& category)
{
    // Types without a category are indexed under an empty key with a default entry, added only
    // once.
    if (category.isEmpty()) {
        if (!m_localizedCategories.contains(QString()))
            m_localizedCategories.insert(QString(), CategoryEntry{});
        return;
    }
    const QString translated = platform::localized(category);
    const QString lowered = translated.toLower();
    // The first type to bring a category fixes its entry; later types whose category has the same
    // translation leave it as it is.
    if (!m_localizedCategories.contains(lowered))
        m_localizedCategories.insert(lowered, CategoryEntry{category, translated});
}

void Types::removeActivityTypeFromIndexes(const TarvikActivityType& type)
{
    const auto byId = m_idIndex.constFind(type.uniqueId());
    // Each entry is removed only while it still belongs to this type, so another type holding the
    // same id, name or translation keeps its entry. Categories are never removed.
    if (byId != m_idIndex.constEnd() && byId->get() == &type)
        m_idIndex.erase(byId);
    const auto byName = m_nameIndex.constFind(type.name().toLower());
    if (byName != m_nameIndex.constEnd() && *byName == type.uniqueId())
        m_nameIndex.erase(byName);
    const auto byTranslation = m_localizedNames.constFind(type.localizedName().toLower());
    if (byTranslation != m_localizedNames.constEnd() && byTranslation->uniqueId == type.uniqueId())
        m_localizedNames.erase(byTranslation);
}

// Called when a type's name changes, this indexes the new name and translation under the type's
// id.
void Types::nameOfType(const TarvikActivityType& type, const QString&, const QString&)
{
    addActivityTypeToNameIndexes(type);
}

void Types::categoryOfType(const TarvikActivityType&, const QString&, const QString& to)
{
    addCategoryToIndex(to);
}

// ---- changing the set of types ----

void Types::internalAddActivityType(const TypeRef& type)
{
    // The new position is the current end of the list, announced before the append and confirmed
    // after it.
    const platform::IndexSet at{m_items.size()};
    const QString key = QStringLiteral("items");
    willChange(platform::ChangeKind::Insertion, at, key);
    m_items.append(type);
    didChange(platform::ChangeKind::Insertion, at, key);
    // The indexes are updated only after the notifications have been sent.
    addActivityTypeToIndexes(type);
}

void Types::internalRemoveActivityType(const TypeRef& type)
{
    const qsizetype index = m_items.indexOf(type);
    // A type that is not in the list is ignored, and no notification is sent.
    if (index < 0)
        return;
    const platform::IndexSet at{index};
    const QString key = QStringLiteral("items");
    willChange(platform::ChangeKind::Removal, at, key);
    m_items.removeAt(index);
    didChange(platform::ChangeKind::Removal, at, key);
    removeActivityTypeFromIndexes(*type);
}

void Types::addActivityType(const TypeRef& type)
{
    internalAddActivityType(type);
    // Undo is recorded once the type is in items and the indexes, and observing starts last.
    registerUndoForActivityType(type, kTarvikDataChangeActivityTypeAdded);
    startObservingActivityType(*type);
}

void Types::removeActivityType(const TypeRef& type)
{
    if (!type || !m_items.contains(type))
        return;
    // This copy keeps the type alive while it is taken out of items, in case the caller's
    // reference points into that list.
    const TypeRef keepAlive = type;
    // Imports would go on taking the id of a type that is gone; recorded while still
    // observed, so that one undo brings back the type and its default role.
    if (m_defaultActivityType == type)
        setActivityType(type, false);
    stopObservingActivityType(*type);
    registerUndoForActivityType(type, kTarvikDataChangeActivityTypeRemoved);
    internalRemoveActivityType(type);
}

bool Types::removeTypes(const TypeList& types)
{
    bool removed = false;
    for (const TypeRef& type : types) {
        // Types that canRemoveActivityType turns down are skipped; the result tells whether at
        // least one was removed.
        if (canRemoveActivityType(type)) {
            removeActivityType(type);
            removed = true;
        }
    }
    return removed;
}

Types::TypeRef Types::addNewType()
{
    TypeRef type = makeMiscType(nextAvailableTypeName());
    addActivityType(type);
    return type;
}

QString Types::nextAvailableTypeName() const
{
    // Names are tried as "New Activity Type", then "New Activity Type (1)", "(2)" and so on in
    // translated form, until one matches no id, name or translation.
    const QString plain = platform::localized(QStringLiteral("New Activity Type"));
    if (!existingActivityTypeForIdOrName(plain))
        return plain;
    for (qint64 number = 1;; ++number) {
        const QString numbered = platform::localizedFormat(QStringLiteral("New Activity Type (%ld)"), number);
        if (!existingActivityTypeForIdOrName(numbered))
            return numbered;
    }
}

void Types::addUniqueTypesFrom(TarvikActivityTypes& other)
{
    const TypeList theirs = other.items();
    for (const TypeRef& type : theirs) {
        // Types whose id is already here are skipped. The others are taken over as the same
        // objects, not copies, with their import counter and pending achievements cleared and this
        // store set as owner.
        if (m_idIndex.contains(type->uniqueId()))
            continue;
        type->resetImportCounter();
        type->setPendingAchievements({});
        type->setOwner(this);
        addActivityType(type);
    }
}

void Types::copyUserfacingPropertiesFrom(const TarvikActivityTypes& other)
{
    for (const TypeRef& theirs : other.items())
        if (const TypeRef ours = activityTypeForId(theirs->uniqueId()))
            ours->copyUserfacingPropertiesFrom(*theirs);
}

bool Types::validateName(QVariant& value, const TarvikActivityType& type, platform::Error*) const
{
    // A non-string value that holds something is accepted unchanged.
    if (value.isValid() && value.metaType() != QMetaType::fromType<QString>())
        return true;
    const QString text = value.toString();
    bool accepted = !text.isEmpty();
    if (accepted) {
        const QString lowered = text.toLower();
        const auto byTranslation = m_localizedNames.constFind(lowered);
        const auto byName = m_nameIndex.constFind(lowered);
        if ((byTranslation != m_localizedNames.constEnd() && byTranslation->uniqueId != type.uniqueId())
            || (byName != m_nameIndex.constEnd() && *byName != type.uniqueId()))
            accepted = false;
    }
    // A rejected name is replaced by the type's current translated name with a beep, yet true is
    // still returned, so the edit goes through with the old name. This happens, for example, when
    // renaming to an empty string, or to "running" while another type is named "Running".
    if (!accepted) {
        value = type.localizedName();
        platform::beep();
    }
    return true;
}

int Types::prerenderSmallIOSImages() const
{
    int made = 0;
    for (const TypeRef& type : m_items)
        if (!type->imageWithColor(Color::calibratedWhite(0.0, 1.0), QSizeF(45.0, 45.0)).isNull())
            ++made;
    return made;
}

platform::FileWrapperRef Types::fileWrapper() const
{
    const QString name = QStringLiteral("activityTypes");
    // The store archives itself, with "activityTypes" passed as both the key and the name.
    return fileWrapperByArchivingUsingKey(platform::CodedValue(selfRef()), name, name);
}

/*
 * Builds and orders choice-list entries. The factories return shared instances, and the prefixed
 * form derives its stored, shown and sort texts from one name. The two comparisons order entries
 * by sort key or category, then by shown text under the locale's collation. The key table lists
 * each field as a key so generic key-value code can read and set it.
 */
#include "framework/common/LocalizedNameMap.h"

#include "platform/core/Localization.h"

namespace {

// Maps a compare result of any magnitude to the three-way result by its sign alone.
platform::ComparisonResult toResult(int comparison)
{
    return comparison < 0 ? platform::OrderedAscending : comparison > 0 ? platform::OrderedDescending : platform::OrderedSame;
}

platform::ComparisonResult localizedCompare(const QString& a, const QString& b)
{
    // localeAwareCompare follows the platform's locale collation. It is used only for shown texts,
    // not for sort keys or categories.
    return toResult(QString::localeAwareCompare(a, b));
}

} // namespace

LocalizedNameMap::LocalizedNameMap(QString name, QString localizedName, QString imageName, QString category,
                                   QString primarySortKey, qint64 tag)
    : m_name(std::move(name)), m_localizedName(std::move(localizedName)), m_imageName(std::move(imageName)),
      m_category(std::move(category)), m_primarySortKey(std::move(primarySortKey)), m_tag(tag)
{
}

platform::Ref<LocalizedNameMap> LocalizedNameMap::localizedNameMapWithName(const QString& name, const QString& localizedName,
                                                                           const QString& imageName, const QString& category,
                                                                           const QString& sortPrimaryKey, qint64 tag)
{
    return std::make_shared<LocalizedNameMap>(name, localizedName, imageName, category, sortPrimaryKey, tag);
}

platform::Ref<LocalizedNameMap> LocalizedNameMap::localizedNameMapWithLocalizedName(const QString& localizedName, qint64 tag)
{
    // The stored name, image, category and sort key stay null, so this entry is ordered by its
    // shown text alone.
    return std::make_shared<LocalizedNameMap>(QString(), localizedName, QString(), QString(), QString(), tag);
}

platform::Ref<LocalizedNameMap> LocalizedNameMap::localizedNameMapWithPrefix(const QString& prefix, const QString& name)
{
    // A null prefix leaves the name as it is. A prefix "Sport." with name "Run" stores
    // "Sport.Run", shows its localization, and sorts by the localization of "Run" alone.
    const QString fullName = prefix.isNull() ? name : prefix + name;
    return std::make_shared<LocalizedNameMap>(fullName, platform::localized(fullName), QString(), QString(),
                                              platform::localized(name));
}

platform::ComparisonResult LocalizedNameMap::compareLocalizedName(const LocalizedNameMap& other) const
{
    // Presence means non-null, so an empty but non-null sort key still counts as a key.
    const bool mine = !m_primarySortKey.isNull();
    const bool theirs = !other.m_primarySortKey.isNull();
    if (mine && theirs) {
        // Two keys compare by code units, not by locale. When the keys are equal, an entry whose
        // key equals its shown text sorts first. For example, key "Run" shown as "Run" precedes
        // key "Run" shown as "Sport Run".
        if (const auto byKey = toResult(m_primarySortKey.compare(other.m_primarySortKey)); byKey != platform::OrderedSame)
            return byKey;
        const bool minePlain = m_primarySortKey == m_localizedName;
        const bool theirsPlain = other.m_primarySortKey == other.m_localizedName;
        if (minePlain && !theirsPlain)
            return platform::OrderedAscending;
        if (theirsPlain && !minePlain)
            return platform::OrderedDescending;
    } else if (mine) {
        // With a key on only one side, that key is compared with the other entry's shown text, so
        // keyed and plain entries interleave.
        if (const auto result = localizedCompare(m_primarySortKey, other.m_localizedName); result != platform::OrderedSame)
            return result;
    } else if (theirs) {
        if (const auto result = localizedCompare(m_localizedName, other.m_primarySortKey); result != platform::OrderedSame)
            return result;
    }
    // Ties, and entries without any keys, fall back to the shown texts.
    return localizedCompare(m_localizedName, other.m_localizedName);
}

platform::ComparisonResult LocalizedNameMap::compareCategoryAndLocalizedName(const LocalizedNameMap& other) const
{
    // Categories compare by code units, case-sensitive. A null and an empty category compare as
    // equal.
    if (const auto byCategory = toResult(m_category.compare(other.m_category)); byCategory != platform::OrderedSame)
        return byCategory;
    return localizedCompare(m_localizedName, other.m_localizedName);
}

const platform::KeyTable& LocalizedNameMap::staticKeyTable()
{
    using M = LocalizedNameMap;
    // Chained to the base object's table. A function-local static builds it once, on the first
    // call. description is read-only and yields the shown text.
    static const platform::KeyTable table = platform::KeyTableBuilder<M>(&platform::Object::staticKeyTable())
                                                .property(QStringLiteral("name"), &M::name, &M::setName)
                                                .property(QStringLiteral("localizedName"), &M::localizedName, &M::setLocalizedName)
                                                .property(QStringLiteral("imageName"), &M::imageName, &M::setImageName)
                                                .property(QStringLiteral("category"), &M::category, &M::setCategory)
                                                .property(QStringLiteral("primarySortKey"), &M::primarySortKey, &M::setPrimarySortKey)
                                                .property(QStringLiteral("tag"), &M::tag, &M::setTag)
                                                .readOnly(QStringLiteral("description"), &M::description)
                                                .build();
    return table;
}

/*
 * A choice-list entry: a stored name, a shown name, and optional image, category, sort key and
 * integer tag. Each field is a key in the key table, and each setter reports its change under that
 * same key through setAndNotify. Factories return shared references, and the compare methods give
 * the orders used for sorted lists.
 */
#pragma once

#include "platform/core/Comparison.h"
#include "platform/core/Object.h"

// One entry of a choice list: the stored `name` and the `localizedName` shown for it.
class LocalizedNameMap : public platform::Object {
    // The key table defined alongside lists the properties below under the same key strings the
    // setters notify with.
    PLATFORM_KEY_TABLE
public:
    // The {} defaults are null strings. A null primary sort key means "no key" to
    // compareLocalizedName, while an empty one does not.
    LocalizedNameMap(QString name, QString localizedName, QString imageName = {}, QString category = {},
                     QString primarySortKey = {}, qint64 tag = 0);

    static platform::Ref<LocalizedNameMap> localizedNameMapWithName(const QString& name, const QString& localizedName,
                                                                    const QString& imageName = {}, const QString& category = {},
                                                                    const QString& sortPrimaryKey = {}, qint64 tag = 0);
    static platform::Ref<LocalizedNameMap> localizedNameMapWithLocalizedName(const QString& localizedName, qint64 tag);
    // name = prefix + base name; shown as the localized name; sorted by the localized base name.
    static platform::Ref<LocalizedNameMap> localizedNameMapWithPrefix(const QString& prefix, const QString& name);

    QString name() const { return m_name; }
    // The key string passed to setAndNotify must match the key table's entry, or observers of that
    // key are not told.
    void setName(const QString& name) { setAndNotify(m_name, name, QStringLiteral("name")); }
    QString localizedName() const { return m_localizedName; }
    void setLocalizedName(const QString& text) { setAndNotify(m_localizedName, text, QStringLiteral("localizedName")); }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name) { setAndNotify(m_imageName, name, QStringLiteral("imageName")); }
    QString category() const { return m_category; }
    void setCategory(const QString& category) { setAndNotify(m_category, category, QStringLiteral("category")); }
    QString primarySortKey() const { return m_primarySortKey; }
    void setPrimarySortKey(const QString& key) { setAndNotify(m_primarySortKey, key, QStringLiteral("primarySortKey")); }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { setAndNotify(m_tag, tag, QStringLiteral("tag")); }

    // Exposed read-only under the key "description".
    QString description() const { return m_localizedName; }

    // A plain entry sorts before its prefixed forms; groups sort by their shown texts.
    platform::ComparisonResult compareLocalizedName(const LocalizedNameMap& other) const;
    // Orders by category first, then by shown text.
    platform::ComparisonResult compareCategoryAndLocalizedName(const LocalizedNameMap& other) const;

private:
    QString m_name;
    QString m_localizedName;
    QString m_imageName;
    QString m_category;
    QString m_primarySortKey;
    qint64 m_tag = 0;
};

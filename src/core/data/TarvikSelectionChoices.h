/*
 * Holds a non-owning pointer to a TarvikData and maps each editor field to a key whose stored
 * texts become its choice list. The activity accessors read location, route, weather, mood,
 * constitution, intensity and tags. The equipment accessors read name, brand, kind and store. Each
 * accessor only picks the key; collecting, filtering and sorting happen in the cpp functions.
 * While the pointer is null, which is the default, every list is empty, and setData can attach or
 * swap the data at any time.
 */
#pragma once

#include <QSet>
#include <QStringList>
#include <QVariant>
#include <optional>

class TarvikData;

// The sorted distinct texts the document's activities and equipment already use, for
// auto-completion in the editors. Nothing is cached: every list is collected anew.
class TarvikSelectionChoices {
public:
    // Explicit, so a bare TarvikData pointer never silently converts into a choices object.
    explicit TarvikSelectionChoices(const TarvikData* data = nullptr) : m_data(data) {}

    const TarvikData* data() const { return m_data; }
    // Only the pointer is stored; the caller must keep the data alive for as long as lists are
    // requested, or set null first.
    void setData(const TarvikData* data) { m_data = data; }

    // A non-empty text, or each non-empty text of a list; nothing else.
    static void addObjectValue(const QVariant& value, QSet<QString>& set);
    QSet<QString> collectActivityValuesForKey(const QString& key) const;
    QSet<QString> collectEquipmentValuesForKey(const QString& key) const;
    // In the user's locale order.
    QStringList sortedSelectionChoicesForActivityKey(const QString& key) const;
    QStringList sortedSelectionChoicesForEquipmentKey(const QString& key) const;

    QStringList locations() const { return sortedSelectionChoicesForActivityKey(QStringLiteral("location")); }
    QStringList routes() const { return sortedSelectionChoicesForActivityKey(QStringLiteral("route")); }
    QStringList weatherDescriptions() const { return sortedSelectionChoicesForActivityKey(QStringLiteral("weather")); }
    QStringList moodDescriptions() const { return sortedSelectionChoicesForActivityKey(QStringLiteral("mood")); }
    QStringList constitutionDescriptions() const
    {
        return sortedSelectionChoicesForActivityKey(QStringLiteral("constitution"));
    }
    QStringList intensityDescriptions() const
    {
        return sortedSelectionChoicesForActivityKey(QStringLiteral("intensity"));
    }
    // Tags are usually stored as a list, and each non-empty member becomes its own choice.
    QStringList tags() const { return sortedSelectionChoicesForActivityKey(QStringLiteral("tags")); }
    // Always an empty optional: no key is read for equipment descriptions.
    std::optional<QStringList> equipmentDescriptions() const { return std::nullopt; }
    QStringList equipmentNames() const { return sortedSelectionChoicesForEquipmentKey(QStringLiteral("name")); }
    QStringList equipmentBrands() const { return sortedSelectionChoicesForEquipmentKey(QStringLiteral("brand")); }
    QStringList equipmentKinds() const { return sortedSelectionChoicesForEquipmentKey(QStringLiteral("kind")); }
    QStringList equipmentStores() const { return sortedSelectionChoicesForEquipmentKey(QStringLiteral("store")); }

private:
    // Nullable and never deleted here; the collect functions check it before each use.
    const TarvikData* m_data;
};

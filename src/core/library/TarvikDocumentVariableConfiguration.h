#pragma once

#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"

#include <QMap>
#include <QVariantMap>

class Activity;

// Posted by a variable configuration (object, no user info) around switching an
// activity's configuration, and when a switch discarded or could not make settings.
inline const QString kTarvikDocumentVariableConfigurationWillSwitchConfigurationNotificationName =
    QStringLiteral("kTarvikDocumentVariableConfigurationWillSwitchConfigurationNotificationName");
inline const QString kTarvikDocumentVariableConfigurationDidSwitchConfigurationNotificationName =
    QStringLiteral("kTarvikDocumentVariableConfigurationDidSwitchConfigurationNotificationName");
inline const QString kTarvikDocumentVariableConfigurationDidApplyChangesWithSideEffectsNotificationName =
    QStringLiteral("kTarvikDocumentVariableConfigurationDidApplyChangesWithSideEffectsNotificationName");
// Keys of the dictionaries of configurationInfo.
inline const QString kTarvikDocumentVariableConfigurationInfoItemKey =
    QStringLiteral("kTarvikDocumentVariableConfigurationInfoItemKey");
inline const QString kTarvikDocumentVariableConfigurationInfoNameKey =
    QStringLiteral("kTarvikDocumentVariableConfigurationInfoNameKey");
// Keys of the dictionary of addChartConfigurationWithInfo.
inline const QString kTarvikDocumentVariableConfigurationChartConfigurationsInitConfigurationInfoKey =
    QStringLiteral("kTarvikDocumentVariableConfigurationChartConfigurationsInitConfigurationInfoKey");
inline const QString kTarvikDocumentVariableConfigurationChartConfigurationsInitKeyInfoKey =
    QStringLiteral("kTarvikDocumentVariableConfigurationChartConfigurationsInitKeyInfoKey");
inline const QString kTarvikDocumentVariableConfigurationChartConfigurationsInitNameInfoKey =
    QStringLiteral("kTarvikDocumentVariableConfigurationChartConfigurationsInitNameInfoKey");

// Which configuration applies to an activity.
enum TarvikConfigurationKind : int {
    TarvikConfigurationKindDefault = 0,
    TarvikConfigurationKindCategory = 1,
    TarvikConfigurationKindActivityType = 2,
};

// Configurations of charts, zones and map track by key. Per activity, the document keeps
// one whose items are keyed by the empty string (the default), a type's category or a
// type's id, and answers an activity's item by type before category before default.
// Named, the history windows keep one whose items carry names and one of which is
// active. Main thread only, except decodeFromArchive, which builds an independent copy
// for a background task.
class TarvikDocumentVariableConfiguration : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentVariableConfiguration>;
    using ItemRef = TarvikDocumentVariableConfigurationItem::Ref;

    // One default item: the default charts, zones and track settings.
    TarvikDocumentVariableConfiguration();
    // The same with the given track settings (those of an older document) as the default's.
    static Ref initWithLegacyTrackPreferences(TarvikDocumentTrackPreferences::Ref trackPreferences);
    // No items at all.
    static Ref initEmpty();
    // The item as the default, and its name when given.
    static Ref initWithDefaultVariableConfigurationItem(const ItemRef& item, const QString& name = {});

    // The configuration archived as the first object without a key of a binary keyed
    // archive, for handing to a background task.
    QByteArray encodeInArchive() const;
    // Such an archive read back; null (and a log line) for damaged data. Safe on any thread.
    static Ref decodeFromArchive(const QByteArray& data);

    // The item under the empty key.
    ItemRef defaultConfiguration() const { return m_store.value(QString()); }
    // The item of the active key when it is stored, else the default.
    ItemRef activeConfiguration() const;
    const std::optional<QString>& activeConfigurationKey() const { return m_activeConfigurationKey; }
    void setActiveConfigurationKey(const std::optional<QString>& key)
    {
        setAndNotify(m_activeConfigurationKey, key, QStringLiteral("activeConfigurationKey"));
    }

    ItemRef configurationWithKey(const QString& key) const { return m_store.value(key); }
    bool containsConfigurationWithKey(const QString& key) const { return m_store.contains(key); }
    qsizetype numberOfConfigurationItems() const { return m_store.size(); }
    const QMap<QString, ItemRef>& store() const { return m_store; }

    // A copy of `basedOn` stored under the key; null when the key is stored already.
    ItemRef makeConfigurationForKey(const QString& key, const ItemRef& basedOn);
    // Removes the item and its name; the empty key is never removed.
    void removeConfigurationForKey(const QString& key);
    // Moves the item and its name; NO when the target is stored or the source is not.
    bool moveConfigurationFromKey(const QString& fromKey, const QString& toKey);

    // The item under the activity's type id (kind 2), else under its type's category when
    // that is not empty (kind 1), else the default (kind 0).
    ItemRef configurationForActivity(const Activity* activity, int* kind = nullptr) const;
    // Gives the activity's type or category a configuration of its own (a copy of the one
    // it used), or takes it away, posting the switch notifications; the item that applies
    // afterwards.
    ItemRef makeConfigurationForActivity(const Activity* activity, int kind);

    // Stores an item of the info's chart configuration, without zones and track settings,
    // under the info's key, and its name when the info has one; null without chart
    // configuration or key.
    ItemRef addChartConfigurationWithInfo(const QVariantMap& info);
    // One dictionary per named item: the item (ObjectRef) and its name.
    QList<QVariantMap> configurationInfo() const;
    void renameConfigurationWithKey(const QString& key, const QString& name);
    // Null when the key has no name.
    QString nameOfConfigurationWithKey(const QString& key) const { return m_configurationNames.value(key); }
    bool isConfigurationNameInUse(const QString& name) const;
    const QMap<QString, QString>& configurationNames() const { return m_configurationNames; }

    // Forgets the saved chart layouts of every item that is not exempt.
    void resetAllChartLayoutIndexes();

    // The zones editor's notifications, with this configuration as object and the zone set
    // in the user info.
    void postStartEditingNotification(const TarvikDocumentZones::Ref& zones);
    void postFinishedEditingNotification(const TarvikDocumentZones::Ref& zones);
    void postDidChangeZonesNotificationWithZones(const TarvikDocumentZones::Ref& zones);
    void postZonesEditingNotification(const QString& name, const TarvikDocumentZones::Ref& zones);

    // Archive class "TarvikDocumentVariableConfiguration", plain keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentVariableConfiguration"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    struct Empty {};
    explicit TarvikDocumentVariableConfiguration(Empty) {}

    static ItemRef makeDefaultItem(TarvikDocumentTrackPreferences::Ref trackPreferences);
    void postNotification(const QString& name);

    QMap<QString, ItemRef> m_store;
    std::optional<QString> m_activeConfigurationKey;
    QMap<QString, QString> m_configurationNames;
};

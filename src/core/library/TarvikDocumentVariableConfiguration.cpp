/*
 * Keeps configuration items in a map by key, alongside a separate map of display names by key and
 * an optional active key. The default item lives under the empty key: the public constructor
 * creates it, while the factories start empty and insert the given one. Items are copied, moved
 * and removed by key, with their names following them, and named items are handed out as
 * dictionaries. The zone editing methods only post notifications through the default center, with
 * this object as sender.
 */
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include "platform/core/NotificationCenter.h"

using Configuration = TarvikDocumentVariableConfiguration;

// activeConfiguration depends on activeConfigurationKey, so observers of the item are told when
// setActiveConfigurationKey changes the key.
const platform::KeyTable& Configuration::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Configuration>(&Object::staticKeyTable())
            .property(QStringLiteral("activeConfigurationKey"), &Configuration::activeConfigurationKey,
                      &Configuration::setActiveConfigurationKey)
            .readOnly(QStringLiteral("activeConfiguration"), &Configuration::activeConfiguration)
            .readOnly(QStringLiteral("defaultConfiguration"), &Configuration::defaultConfiguration)
            .dependsOn(QStringLiteral("activeConfiguration"), {QStringLiteral("activeConfigurationKey")})
            .build();
    return table;
}

Configuration::ItemRef Configuration::makeDefaultItem(TarvikDocumentTrackPreferences::Ref trackPreferences)
{
    // The default item has the empty key, the default chart configuration for activities and fresh
    // zones. It uses the given track settings when they are not null, else new defaults.
    return TarvikDocumentVariableConfigurationItem::configurationWithKey(
        QString(), TarvikDocumentChartConfiguration::initDefaultForActivities(),
        std::make_shared<TarvikDocumentZonesPreferences>(),
        trackPreferences ? std::move(trackPreferences) : std::make_shared<TarvikDocumentTrackPreferences>());
}

Configuration::TarvikDocumentVariableConfiguration()
{
    m_store.insert(QString(), makeDefaultItem(nullptr));
}

Configuration::Ref Configuration::initWithLegacyTrackPreferences(TarvikDocumentTrackPreferences::Ref trackPreferences)
{
    // Starting empty means the default item is built only once, with the given track settings.
    Ref configuration = initEmpty();
    configuration->m_store.insert(QString(), makeDefaultItem(std::move(trackPreferences)));
    return configuration;
}

Configuration::Ref Configuration::initEmpty()
{
    return Ref(new Configuration(Empty{}));
}

Configuration::Ref Configuration::initWithDefaultVariableConfigurationItem(const ItemRef& item, const QString& name)
{
    Ref configuration = initEmpty();
    if (item)
        configuration->m_store.insert(QString(), item);
    // isNull rather than isEmpty: the parameter's default is a null string, which leaves no name,
    // while an explicit empty name is stored.
    if (!name.isNull())
        configuration->m_configurationNames.insert(QString(), name);
    return configuration;
}

Configuration::ItemRef Configuration::activeConfiguration() const
{
    // An active key whose item was removed or never stored falls back to the default, and that
    // default is itself null for a configuration made without items.
    if (m_activeConfigurationKey)
        if (ItemRef item = m_store.value(*m_activeConfigurationKey))
            return item;
    return defaultConfiguration();
}

Configuration::ItemRef Configuration::makeConfigurationForKey(const QString& key, const ItemRef& basedOn)
{
    // Also null when there is nothing to copy. The copy gets the new key, so basedOn keeps its
    // own.
    if (m_store.contains(key) || !basedOn)
        return nullptr;
    ItemRef item = basedOn->copy();
    item->setKey(key);
    m_store.insert(key, item);
    return item;
}

void Configuration::removeConfigurationForKey(const QString& key)
{
    // Guards the default item; an unknown key changes nothing.
    if (key.isEmpty())
        return;
    m_store.remove(key);
    m_configurationNames.remove(key);
}

bool Configuration::moveConfigurationFromKey(const QString& fromKey, const QString& toKey)
{
    // Moving a key onto itself fails too, because the target is then stored. A name already under
    // toKey stays when fromKey has none.
    if (m_store.contains(toKey) || !m_store.contains(fromKey))
        return false;
    const ItemRef item = m_store.take(fromKey);
    item->setKey(toKey);
    m_store.insert(toKey, item);
    if (m_configurationNames.contains(fromKey))
        m_configurationNames.insert(toKey, m_configurationNames.take(fromKey));
    return true;
}

Configuration::ItemRef Configuration::addChartConfigurationWithInfo(const QVariantMap& info)
{
    const auto chartConfiguration = platform::kvc::fromVariant<TarvikDocumentChartConfiguration::Ref>(
        info.value(kTarvikDocumentVariableConfigurationChartConfigurationsInitConfigurationInfoKey));
    const QVariant key = info.value(kTarvikDocumentVariableConfigurationChartConfigurationsInitKeyInfoKey);
    // Both a chart configuration and a string key are required. insert replaces any item already
    // stored under that key.
    if (!chartConfiguration || key.typeId() != QMetaType::QString)
        return nullptr;
    ItemRef item =
        TarvikDocumentVariableConfigurationItem::configurationWithKey(key.toString(), chartConfiguration, nullptr, nullptr);
    m_store.insert(item->key(), item);
    const QVariant name = info.value(kTarvikDocumentVariableConfigurationChartConfigurationsInitNameInfoKey);
    if (name.typeId() == QMetaType::QString)
        m_configurationNames.insert(item->key(), name.toString());
    return item;
}

QList<QVariantMap> Configuration::configurationInfo() const
{
    QList<QVariantMap> info;
    // Walks the store in key order and leaves out items without a name, such as an unnamed
    // default. Names of keys that are not stored never appear.
    for (auto item = m_store.cbegin(); item != m_store.cend(); ++item) {
        const auto name = m_configurationNames.constFind(item.key());
        if (name == m_configurationNames.cend())
            continue;
        info.append({{kTarvikDocumentVariableConfigurationInfoItemKey, platform::kvc::toVariant(item.value())},
                     {kTarvikDocumentVariableConfigurationInfoNameKey, *name}});
    }
    return info;
}

void Configuration::renameConfigurationWithKey(const QString& key, const QString& name)
{
    // Stores the name even for a key with no item; configurationInfo and isConfigurationNameInUse
    // ignore such names.
    m_configurationNames.insert(key, name);
}

bool Configuration::isConfigurationNameInUse(const QString& name) const
{
    // Only a name whose item is still stored counts as in use.
    for (auto entry = m_configurationNames.cbegin(); entry != m_configurationNames.cend(); ++entry)
        if (*entry == name && m_store.contains(entry.key()))
            return true;
    return false;
}

void Configuration::resetAllChartLayoutIndexes()
{
    // Skips items marked dontResetLayoutIndex and items without a chart configuration.
    for (const ItemRef& item : std::as_const(m_store))
        if (!item->dontResetLayoutIndex() && item->chartConfiguration())
            item->chartConfiguration()->layoutIndex().clear();
}

void Configuration::postStartEditingNotification(const TarvikDocumentZones::Ref& zones)
{
    postZonesEditingNotification(kTarvikDocumentZonesWillStartEditingZonesNotificationName, zones);
}

void Configuration::postFinishedEditingNotification(const TarvikDocumentZones::Ref& zones)
{
    postZonesEditingNotification(kTarvikDocumentZonesDidFinishEditingZonesNotificationName, zones);
}

void Configuration::postDidChangeZonesNotificationWithZones(const TarvikDocumentZones::Ref& zones)
{
    postZonesEditingNotification(kTarvikDocumentZonesDidChangeZonesNotificationName, zones);
}

void Configuration::postZonesEditingNotification(const QString& name, const TarvikDocumentZones::Ref& zones)
{
    // All three editing notifications carry the zone set as a variant under the changed-zones user
    // info key.
    platform::NotificationCenter::defaultCenter().post(
        name, this, {{kTarvikDocumentZonesChangedZonesNotificationUserinfoKey, platform::kvc::toVariant(zones)}});
}

void Configuration::postNotification(const QString& name)
{
    // Same sender, but no user info.
    platform::NotificationCenter::defaultCenter().post(name, this);
}

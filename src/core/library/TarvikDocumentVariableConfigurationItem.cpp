/*
 * Holds one configuration as an observable, archivable object: a key, chart, zones and track
 * settings, and an optional dictionary of further settings. The key table makes only the key
 * writable; the three settings are read-only there. copy deep-copies each setting through its own
 * copy and copies the custom dictionary. registerCoding registers the three setting classes and
 * then this class, once per process. encodeWithCoder writes the fields under fixed keys, and
 * decode reads them back by the same keys into a fresh item.
 */
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using platform::CodedValue;
using Item = TarvikDocumentVariableConfigurationItem;

namespace {

// These archive keys are shared by encodeWithCoder and decode, so renaming one stops existing
// archives from yielding that field.
const QString kKeyKey = QStringLiteral("key");
const QString kChartConfigurationKey = QStringLiteral("chartConfiguration");
const QString kZonesConfigurationKey = QStringLiteral("zonesConfiguration");
const QString kTrackConfigurationKey = QStringLiteral("trackConfiguration");
const QString kCustomConfigurationKey = QStringLiteral("customConfiguration");

// A null setting stays null, so a copy has the same missing settings as its source.
template <class T>
platform::Ref<T> copyOf(const platform::Ref<T>& object)
{
    return object ? object->copy() : nullptr;
}

} // namespace

const platform::KeyTable& Item::staticKeyTable()
{
    // The custom dictionary and the layout flag have no entries here, so they are not reachable
    // through the key table.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Item>(&Object::staticKeyTable())
            .property(QStringLiteral("key"), &Item::key, &Item::setKey)
            .readOnly(QStringLiteral("chartConfiguration"), &Item::chartConfiguration)
            .readOnly(QStringLiteral("zonesConfiguration"), &Item::zonesConfiguration)
            .readOnly(QStringLiteral("trackConfiguration"), &Item::trackConfiguration)
            .build();
    return table;
}

Item::TarvikDocumentVariableConfigurationItem(const QString& key, TarvikDocumentChartConfiguration::Ref chartConfiguration,
                                              TarvikDocumentZonesPreferences::Ref zonesConfiguration,
                                              TarvikDocumentTrackPreferences::Ref trackConfiguration)
    : m_key(key),
      m_chartConfiguration(std::move(chartConfiguration)),
      m_zonesConfiguration(std::move(zonesConfiguration)),
      m_trackConfiguration(std::move(trackConfiguration))
{
}

Item::Ref Item::configurationWithKey(const QString& key, TarvikDocumentChartConfiguration::Ref chartConfiguration,
                                     TarvikDocumentZonesPreferences::Ref zonesConfiguration,
                                     TarvikDocumentTrackPreferences::Ref trackConfiguration)
{
    // This factory is used by copy and decode as well as by callers.
    return std::make_shared<Item>(key, std::move(chartConfiguration), std::move(zonesConfiguration),
                                  std::move(trackConfiguration));
}

Item::Ref Item::copy() const
{
    Ref item = configurationWithKey(m_key, copyOf(m_chartConfiguration), copyOf(m_zonesConfiguration),
                                    copyOf(m_trackConfiguration));
    // Assigned directly rather than through the setter, so no change notification is posted for
    // the new item.
    item->m_customConfiguration = m_customConfiguration;
    return item;
}

void Item::registerCoding()
{
    static std::once_flag once;
    // call_once makes repeated or concurrent calls register the classes only once. The setting
    // classes are registered first, so their archived objects can be read inside an item.
    std::call_once(once, [] {
        TarvikDocumentChartConfiguration::registerCoding();
        TarvikDocumentZonesPreferences::registerCoding();
        TarvikDocumentTrackPreferences::registerCoding();
        // decode is registered as the factory for this archive class.
        platform::registerCodingClass<Item>(QStringLiteral("TarvikDocumentVariableConfigurationItem"),
                                            platform::ArchiveClass::Object, &Item::decode);
    });
}

void Item::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // A null key is written as an empty value, while an empty but non-null key is written as a
    // string.
    coder.encodeObject(m_key.isNull() ? CodedValue() : CodedValue(m_key), kKeyKey);
    coder.encodeObject(CodedValue(m_chartConfiguration), kChartConfigurationKey);
    coder.encodeObject(CodedValue(m_zonesConfiguration), kZonesConfigurationKey);
    coder.encodeObject(CodedValue(m_trackConfiguration), kTrackConfigurationKey);
    // An item without custom settings writes nothing under that key.
    if (m_customConfiguration)
        coder.encodeObject(plaincoding::codedDictionary(*m_customConfiguration), kCustomConfigurationKey);
}

Item::Ref Item::decode(platform::KeyedUnarchiver& coder)
{
    using namespace plaincoding;
    // The arguments follow the factory's parameter order. An absent key gives the empty key, which
    // names the default configuration.
    Ref item = configurationWithKey(
        decodeString(coder, kKeyKey).value_or(QString()),
        decodeObjectAs<TarvikDocumentChartConfiguration>(coder, QStringLiteral("TarvikDocumentChartConfiguration"),
                                                         kChartConfigurationKey),
        decodeObjectAs<TarvikDocumentZonesPreferences>(coder, QStringLiteral("TarvikDocumentZonesPreferences"),
                                                       kZonesConfigurationKey),
        decodeObjectAs<TarvikDocumentTrackPreferences>(coder, QStringLiteral("TarvikDocumentTrackPreferences"),
                                                       kTrackConfigurationKey));
    // The layout flag is not stored, so a decoded item always starts with it false.
    item->m_customConfiguration = decodeDictionary(coder, QString(), kCustomConfigurationKey);
    return item;
}

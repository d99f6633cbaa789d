/*
 * Archives a variable configuration as a dictionary of items by key, a dictionary of names and,
 * when one is set, the active key, and rebuilds the configuration from those entries.
 * encodeInArchive and decodeFromArchive wrap the whole object in a standalone archive, so another
 * thread can work on an independent copy. The decoding side registers the classes itself and
 * answers null on any failure.
 */
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <mutex>

using platform::CodedValue;
using Configuration = TarvikDocumentVariableConfiguration;
using Item = TarvikDocumentVariableConfigurationItem;

namespace {

const QString kStoreKey = QStringLiteral("store");
const QString kConfigurationNamesKey = QStringLiteral("configurationNames");
const QString kActiveConfigurationKeyKey = QStringLiteral("activeConfigurationKey");
const QString kClassName = QStringLiteral("TarvikDocumentVariableConfiguration");

} // namespace

void Configuration::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Items are registered first, so the objects in the store dictionary can be decoded.
        Item::registerCoding();
        platform::registerCodingClass<Configuration>(kClassName, platform::ArchiveClass::Object, &Configuration::decode);
    });
}

void Configuration::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    CodedDictionary store;
    for (auto item = m_store.cbegin(); item != m_store.cend(); ++item)
        store.insert(item.key(), CodedValue(item.value()));
    CodedDictionary names;
    for (auto name = m_configurationNames.cbegin(); name != m_configurationNames.cend(); ++name)
        names.insert(name.key(), CodedValue(name.value()));
    coder.encodeObject(plaincoding::codedDictionary(store), kStoreKey);
    coder.encodeObject(plaincoding::codedDictionary(names), kConfigurationNamesKey);
    if (m_activeConfigurationKey)
        coder.encodeObject(CodedValue(*m_activeConfigurationKey), kActiveConfigurationKeyKey);
}

Configuration::Ref Configuration::decode(platform::KeyedUnarchiver& coder)
{
    using namespace plaincoding;
    Ref configuration = initEmpty();
    // A missing store gives the default item alone, while a present but empty store gives no items
    // at all.
    if (const std::optional<CodedDictionary> store =
            decodeDictionary(coder, QStringLiteral("TarvikDocumentVariableConfigurationItem"), kStoreKey)) {
        for (auto entry = store->cbegin(); entry != store->cend(); ++entry)
            configuration->m_store.insert(entry.key(), entry.value().objectAs<Item>());
    } else {
        configuration->m_store.insert(QString(), makeDefaultItem(nullptr));
    }
    if (const std::optional<CodedDictionary> names =
            decodeDictionary(coder, platform::ArchiveClass::String, kConfigurationNamesKey)) {
        for (auto entry = names->cbegin(); entry != names->cend(); ++entry)
            configuration->m_configurationNames.insert(entry.key(), entry.value().toString());
    }
    configuration->m_activeConfigurationKey = decodeString(coder, kActiveConfigurationKeyKey);
    return configuration;
}

QByteArray Configuration::encodeInArchive() const
{
    platform::KeyedArchiver archiver(false);
    // shared_from_this on a const object gives a pointer to const Object. It is cast down to
    // Configuration, and const is dropped for CodedValue. The object must be owned by a
    // shared_ptr, otherwise std::bad_weak_ptr is thrown.
    archiver.encodeObject(CodedValue(std::const_pointer_cast<Configuration>(
        std::static_pointer_cast<const Configuration>(shared_from_this()))));
    archiver.finishEncoding();
    return archiver.encodedData();
}

Configuration::Ref Configuration::decodeFromArchive(const QByteArray& data)
{
    // Registering here lets this call work on any thread without earlier setup, and call_once
    // turns repeated calls into no-ops.
    registerCoding();
    platform::Error error;
    const std::unique_ptr<platform::KeyedUnarchiver> coder = platform::KeyedUnarchiver::create(data, &error, false);
    // create answers null for data it cannot open and fills error.
    if (!coder) {
        platform::logLine(QStringLiteral("Variable configuration archive is damaged: %1").arg(error.localizedDescription()));
        return nullptr;
    }
    try {
        const CodedValue root = coder->decodeObject();
        if (Ref configuration = root.objectAs<Configuration>())
            return configuration;
        // A root of another class is logged by its class name instead of being used.
        platform::logLine(QStringLiteral("Variable configuration archive holds %1").arg(root.className()));
    } catch (const platform::Exception& exception) {
        platform::logLine(QStringLiteral("Variable configuration archive is damaged: %1").arg(exception.reason()));
    }
    return nullptr;
}

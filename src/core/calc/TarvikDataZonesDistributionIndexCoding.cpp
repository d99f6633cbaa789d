#include "src/core/calc/TarvikDataZonesDistributionIndex.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <mutex>

using platform::CodedValue;

namespace {

const QString kIndexKey = QStringLiteral("index");
const QString kZonesCounterClass = QStringLiteral("TarvikDocumentZonesCounter");
const QString kIndexClass = QStringLiteral("TarvikDataZonesDistributionIndex");

[[noreturn]] void refuse(const CodedValue& value)
{
    platform::raiseAssertion(
        QStringLiteral("Failed to decode key %1 collection items, contains illegal objects of class %2")
            .arg(kIndexKey, value.className()));
}

template <class Value, class Encode>
CodedValue codedStringDictionary(const QHash<QString, Value>& entries, Encode&& encode)
{
    QStringList keys = entries.keys();
    std::sort(keys.begin(), keys.end()); // the same index always writes the same bytes
    QList<CodedValue> codedKeys;
    QList<CodedValue> codedValues;
    codedKeys.reserve(keys.size());
    codedValues.reserve(keys.size());
    for (const QString& key : keys) {
        codedKeys.append(CodedValue(key));
        codedValues.append(encode(entries.value(key)));
    }
    return CodedValue::dictionary(std::move(codedKeys), std::move(codedValues), true);
}

} // namespace

void TarvikDataZonesDistributionIndex::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TarvikDocumentZonesCounter::registerCoding();
        platform::registerCodingClass<TarvikDataZonesDistributionIndex>(kIndexClass, platform::ArchiveClass::Object,
                                                                        &TarvikDataZonesDistributionIndex::decode);
    });
}

void TarvikDataZonesDistributionIndex::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(codedStringDictionary(m_index,
                                             [](const ActivityIndex& counters) {
                                                 return codedStringDictionary(counters, [](const CounterRef& counter) {
                                                     return CodedValue(counter);
                                                 });
                                             }),
                       kIndexKey);
}

TarvikDataZonesDistributionIndex::Ref TarvikDataZonesDistributionIndex::decode(platform::KeyedUnarchiver& coder)
{
    static const QStringList allowed{platform::ArchiveClass::Dictionary, platform::ArchiveClass::MutableDictionary,
                                     platform::ArchiveClass::String, kZonesCounterClass};
    auto result = std::make_shared<TarvikDataZonesDistributionIndex>();
    const CodedValue index = coder.decodeObjectOfClasses(allowed, kIndexKey);
    if (index.isNil())
        return result;
    if (index.kind() != CodedValue::Kind::Dictionary)
        refuse(index);
    for (qsizetype position = 0; position < index.items().size(); ++position) {
        const CodedValue& key = index.items()[position];
        const CodedValue& counters = index.values()[position];
        if (key.kind() != CodedValue::Kind::String)
            refuse(key);
        if (counters.kind() != CodedValue::Kind::Dictionary)
            refuse(counters);
        ActivityIndex& activityIndex = result->m_index[key.toString()];
        for (qsizetype entry = 0; entry < counters.items().size(); ++entry) {
            const CodedValue& activityId = counters.items()[entry];
            const auto counter = counters.values()[entry].objectAs<TarvikDocumentZonesCounter>();
            if (activityId.kind() != CodedValue::Kind::String)
                refuse(activityId);
            if (!counter)
                refuse(counters.values()[entry]);
            activityIndex.insert(activityId.toString(), counter);
        }
    }
    return result;
}

TarvikDataZonesDistributionIndex::Ref TarvikDataZonesDistributionIndex::readFromArchive(const QByteArray& data,
                                                                                      const QString& key)
{
    registerCoding();
    platform::Error error;
    const CodedValue root = platform::KeyedUnarchiver::unarchivedObjectOfClasses({kIndexClass}, data, key, &error);
    if (const Ref index = root.objectAs<TarvikDataZonesDistributionIndex>())
        return index;
    platform::logLine(QStringLiteral("ZonesDistributionIndex: Damaged index read as empty: %1")
                          .arg(root.isNil() ? error.localizedDescription() : root.className()));
    return std::make_shared<TarvikDataZonesDistributionIndex>();
}

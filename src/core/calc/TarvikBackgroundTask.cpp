/*
 * Builds background tasks and moves them through the keyed archive, where a task stores its type
 * as an integer, its activity ids as an array of strings and its info as a plain-value dictionary.
 * Decoding checks each of these before a task is made, and any failed check logs its reason
 * through refuse and answers null instead of a task. registerCoding ties the archive class name to
 * decode once per process, however often it is called. The running fields (snapshots, clone,
 * target, context, cancel flag) are neither encoded nor decoded, so a decoded task starts with
 * them empty.
 */
#include "src/core/calc/TarvikBackgroundTask.h"

#include "src/core/calc/TarvikBackgroundTaskTarget.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/PlainValueCoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <limits>
#include <mutex>

using platform::CodedValue;

namespace {

const QString kTypeKey = QStringLiteral("type");
const QString kActivityIdsKey = QStringLiteral("activityIds");
const QString kInfoKey = QStringLiteral("info");

// Numbers, texts, data, dates, arrays and dictionaries with text keys, all the way down.
bool isPropertyList(const CodedValue& value)
{
    // Numbers, strings, data and dates are the leaves; any kind not listed here fails, so one such
    // value anywhere inside the info refuses the whole task.
    switch (value.kind()) {
    case CodedValue::Kind::Number:
    case CodedValue::Kind::String:
    case CodedValue::Kind::Data:
    case CodedValue::Kind::Date:
        return true;
    case CodedValue::Kind::Array:
        for (const CodedValue& item : value.items())
            if (!isPropertyList(item))
                return false;
        return true;
    case CodedValue::Kind::Dictionary:
        // For a dictionary, items() is read as its keys and values() as its values; a single
        // non-text key refuses the dictionary before any value is checked.
        for (const CodedValue& key : value.items())
            if (key.kind() != CodedValue::Kind::String)
                return false;
        for (const CodedValue& item : value.values())
            if (!isPropertyList(item))
                return false;
        return true;
    default:
        return false;
    }
}

// Answers null so decode can return it directly; the caller only sees that no task came back,
// while the reason goes to the log.
TarvikBackgroundTask::Ref refuse(const QString& reason)
{
    platform::logLine(QStringLiteral("Background task refused: %1").arg(reason));
    return nullptr;
}

} // namespace

TarvikBackgroundTask::TarvikBackgroundTask(qint32 type, QStringList activityIds, QVariantMap info)
    : m_type(type), m_activityIds(std::move(activityIds)), m_info(std::move(info))
{
}

TarvikBackgroundTask::~TarvikBackgroundTask() = default;

QString TarvikBackgroundTask::nameForType(qint32 type)
{
    switch (type) {
    case TarvikBackgroundTaskTypeFindSegments: return QStringLiteral("Find Segments");
    case TarvikBackgroundTaskTypeZonesIndexUpdate: return QStringLiteral("Zones Index Update");
    case TarvikBackgroundTaskTypeUpdateSegmentMatches: return QStringLiteral("Update Segment Matches");
    default: return {};
    }
}

void TarvikBackgroundTask::registerCoding()
{
    // call_once keeps repeated calls, also from several threads at once, from registering the
    // class more than once.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<TarvikBackgroundTask>(QStringLiteral("TarvikBackgroundTask"),
                                                            platform::ArchiveClass::Object,
                                                            &TarvikBackgroundTask::decode);
    });
}

void TarvikBackgroundTask::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_type, kTypeKey);
    QList<CodedValue> ids;
    ids.reserve(m_activityIds.size());
    for (const QString& id : m_activityIds)
        ids.append(CodedValue(id));
    coder.encodeObject(CodedValue::array(std::move(ids)), kActivityIdsKey);
    // The info goes through the plain-value coding under its own key, which plainValueFromCoded in
    // decode reverses.
    coder.encodeObject(codedPlainValue(m_info, kInfoKey), kInfoKey);
}

TarvikBackgroundTask::Ref TarvikBackgroundTask::decode(platform::KeyedUnarchiver& coder)
{
    // An integer stored as such: a value of another kind raises as damage, a real with a
    // fraction is refused.
    if (!coder.containsValueForKey(kTypeKey))
        return refuse(QStringLiteral("it has no type"));
    // Reading the same key as integer and as double exposes a stored fraction: for 2.5 the two
    // readings differ and the task is refused, while 3.0 reads equal both ways and passes.
    const qint64 typeValue = coder.decodeInteger(kTypeKey);
    if (coder.decodeDouble(kTypeKey) != double(typeValue))
        return refuse(QStringLiteral("its type is no integer"));
    // The task keeps a qint32 type, so a value such as 2^31 is refused here rather than cut short
    // by the cast at the end.
    if (typeValue < std::numeric_limits<qint32>::min() || typeValue > std::numeric_limits<qint32>::max())
        return refuse(QStringLiteral("its type is out of range"));

    QStringList ids;
    const CodedValue codedIds = coder.decodeObject(kActivityIdsKey);
    // A missing ids entry decodes as nil and gives a task with no activities; a present one must
    // be an array of strings, and one bad element refuses the whole task.
    if (!codedIds.isNil()) {
        if (codedIds.kind() != CodedValue::Kind::Array)
            return refuse(QStringLiteral("its activity ids are no array"));
        for (const CodedValue& id : codedIds.items()) {
            if (id.kind() != CodedValue::Kind::String)
                return refuse(QStringLiteral("an activity id is no string"));
            ids.append(id.toString());
        }
    }

    QVariantMap info;
    const CodedValue codedInfo = coder.decodeObject(kInfoKey);
    // Missing info leaves an empty map; present info must be a dictionary whose nested values are
    // all property-list kinds, checked before conversion.
    if (!codedInfo.isNil()) {
        if (codedInfo.kind() != CodedValue::Kind::Dictionary || !isPropertyList(codedInfo))
            return refuse(QStringLiteral("its info holds more than property-list values"));
        info = plainValueFromCoded(codedInfo, kInfoKey).toMap();
    }
    // The type is not checked against the known ones: an unknown type decodes fine, and only
    // nameForType answers empty for it.
    return std::make_shared<TarvikBackgroundTask>(qint32(typeValue), std::move(ids), std::move(info));
}

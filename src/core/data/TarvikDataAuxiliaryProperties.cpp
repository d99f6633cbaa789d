/*
 * Keeps a document's per-service download states, each a coded value that is replaced as a whole,
 * and reads and writes them in a keyed archive. The accessors generated from the state list go
 * through state and setState. These copy a field under the object's lock, and the setter sends
 * will/did-change notifications around the write. The HealthKit helpers read the current state,
 * build a changed copy with withEntry and store it through the setter, so observers see at most
 * one change per call. Encoding writes only non-nil states, and decoding reads each state with
 * secure coding switched on and limited to that state's admitted classes.
 */
#include "src/core/data/TarvikDataAuxiliaryProperties.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using Properties = TarvikDataAuxiliaryProperties;
using platform::CodedValue;

namespace {

// A copy of the dictionary with the entry set; nil removes the entry.
CodedValue withEntry(const CodedValue& dictionary, const QString& key, const CodedValue& value)
{
    QList<CodedValue> keys;
    QList<CodedValue> values;
    // A value that is not a dictionary, nil included, counts as empty. Every existing entry whose
    // key text equals key is dropped, so the result holds key at most once and places it last.
    if (dictionary.kind() == CodedValue::Kind::Dictionary) {
        for (qsizetype i = 0; i < dictionary.items().size(); ++i) {
            if (dictionary.items().at(i).toString() == key)
                continue;
            keys.append(dictionary.items().at(i));
            values.append(dictionary.values().at(i));
        }
    }
    // A nil value leaves the key out, which is how callers remove an entry; for example, {a:1,
    // b:2} with key a and nil gives {b:2}.
    if (!value.isNil()) {
        keys.append(CodedValue(key));
        values.append(value);
    }
    return CodedValue::dictionary(std::move(keys), std::move(values));
}

// Only string members survive; other kinds, or a value that is not a set, yield an empty list, so
// an odd pending entry reads as no pending ids.
QStringList stringsOfSet(const CodedValue& set)
{
    QStringList strings;
    if (set.kind() == CodedValue::Kind::Set)
        for (const CodedValue& member : set.items())
            if (member.kind() == CodedValue::Kind::String)
                strings.append(member.toString());
    return strings;
}

// One string member per list entry, in list order.
CodedValue setOfStrings(const QStringList& strings)
{
    QList<CodedValue> members;
    for (const QString& text : strings)
        members.append(CodedValue(text));
    return CodedValue::set(std::move(members));
}

// Classes a service's download state may contain when decoded; the list is static so it is built
// once and shared by every decode.
const QStringList& serviceStateClasses()
{
    static const QStringList classes{platform::ArchiveClass::Dictionary, platform::ArchiveClass::Number,
                                     platform::ArchiveClass::String, platform::ArchiveClass::Set,
                                     platform::ArchiveClass::Url};
    return classes;
}

// HealthKit's state admits every service class plus data, arrays, UUIDs and dates; the anchor is
// stored as data and the latest log date as a date.
const QStringList& healthKitStateClasses()
{
    static const QStringList classes = serviceStateClasses() + QStringList{platform::ArchiveClass::Data,
                                                                           platform::ArchiveClass::Array,
                                                                           platform::ArchiveClass::Uuid,
                                                                           platform::ArchiveClass::Date};
    return classes;
}

} // namespace

const platform::KeyTable& Properties::staticKeyTable()
{
    // The table extends Object's table with one property per download state, mapping its name to
    // the generated getter and setter, so access by key reaches the same locked accessors.
    static const platform::KeyTable table = [] {
        platform::KeyTableBuilder<Properties> builder(&Object::staticKeyTable());
#define TARVIK_AUXILIARY_KEY(key, Key) builder.property(QStringLiteral(#key), &Properties::key, &Properties::set##Key);
        TARVIK_AUXILIARY_DOWNLOAD_STATES(TARVIK_AUXILIARY_KEY)
#undef TARVIK_AUXILIARY_KEY
        return builder.build();
    }();
    return table;
}

CodedValue Properties::state(const CodedValue& field) const
{
    // The copy is taken under the lock, so a reader on a download thread never sees a value
    // halfway through assignment.
    std::lock_guard lock(m_lock);
    return field;
}

void Properties::setState(CodedValue& field, const CodedValue& value, const QString& key)
{
    // The notifications stay outside the lock: an observer that reads the property from inside
    // them would otherwise lock the non-recursive mutex a second time on the same thread.
    willChangeValueForKey(key);
    {
        std::lock_guard lock(m_lock);
        field = value;
    }
    didChangeValueForKey(key);
}

void Properties::updateHealthKitDownloadStateWithNewWorkoutIds(const QStringList& workoutIds,
                                                               const std::optional<QByteArray>& anchorData)
{
    // The anchor is set or removed first. The pending ids change only when ids are given, so an
    // empty list with a new anchor only moves the anchor.
    CodedValue state = withEntry(healthKitDownloadState(), kTarvikAuxiliaryPropertiesHealthKitDownloadStateAnchorDataKey,
                                 anchorData ? CodedValue(*anchorData) : CodedValue());
    if (!workoutIds.isEmpty()) {
        // New ids are appended when not already pending; for example, pending {a} with ids [a, b]
        // becomes {a, b}.
        QStringList pending =
            stringsOfSet(state.valueForKey(kTarvikAuxiliaryPropertiesHealthKitDownloadStatePendingWorkoutIdsKey));
        for (const QString& id : workoutIds)
            if (!pending.contains(id))
                pending.append(id);
        state = withEntry(state, kTarvikAuxiliaryPropertiesHealthKitDownloadStatePendingWorkoutIdsKey,
                          setOfStrings(pending));
    }
    setHealthKitDownloadState(state);
}

void Properties::removeWorkoutIdFromHealthKitDownloadState(const QString& workoutId)
{
    const CodedValue state = healthKitDownloadState();
    // Nothing is stored when there is no state or the id was not pending, so no change
    // notification fires in those cases.
    if (state.isNil())
        return;
    QStringList pending =
        stringsOfSet(state.valueForKey(kTarvikAuxiliaryPropertiesHealthKitDownloadStatePendingWorkoutIdsKey));
    if (!pending.removeAll(workoutId))
        return;
    setHealthKitDownloadState(
        withEntry(state, kTarvikAuxiliaryPropertiesHealthKitDownloadStatePendingWorkoutIdsKey, setOfStrings(pending)));
}

void Properties::updateHealthKitDownloadStateWithLatestLogDate(std::optional<platform::Date> date)
{
    // The anchor and pending ids are carried over unchanged; only the date entry is replaced.
    setHealthKitDownloadState(withEntry(healthKitDownloadState(),
                                        kTarvikAuxiliaryPropertiesHealthKitDownloadStateLatestLogDateKey,
                                        date ? CodedValue(*date) : CodedValue()));
}

void Properties::registerCoding()
{
    static std::once_flag once;
    // call_once keeps registration to a single run even when several threads register at the same
    // time.
    std::call_once(once, [] {
        platform::registerCodingClass<Properties>(QStringLiteral("TarvikDataAuxiliaryProperties"),
                                                  platform::ArchiveClass::Object, &Properties::decode);
    });
}

void Properties::encodeWithCoder(platform::KeyedArchiver& coder) const
{
// Nil states are left out of the archive, so decoding gives nil for them again.
#define TARVIK_AUXILIARY_ENCODE(key, Key)                                                                     \
    if (const platform::CodedValue state = key(); !state.isNil())                                             \
        coder.encodeObject(state, QStringLiteral(#key));
    TARVIK_AUXILIARY_DOWNLOAD_STATES(TARVIK_AUXILIARY_ENCODE)
#undef TARVIK_AUXILIARY_ENCODE
}

// Each read admits only its classes, members included; anything else raises and fails the
// whole archive, as a document whose download state was tampered with must not load half.
Properties::Ref Properties::decode(platform::KeyedUnarchiver& coder)
{
    auto properties = std::make_shared<Properties>();
    // The coder's own setting is saved here and put back on a normal return.
    const bool wasSecure = coder.requiresSecureCoding();
    coder.setRequiresSecureCoding(true);
    // These seven services share the service class list; HealthKit is read separately below with
    // its wider list.
    for (auto [field, key] : {std::pair{&Properties::m_runKeeperDownloadState, "runKeeperDownloadState"},
                              {&Properties::m_garminConnectDownloadState, "garminConnectDownloadState"},
                              {&Properties::m_suuntoMovescountDownloadState, "suuntoMovescountDownloadState"},
                              {&Properties::m_stravaDownloadState, "stravaDownloadState"},
                              {&Properties::m_mapMyFitnessDownloadState, "mapMyFitnessDownloadState"},
                              {&Properties::m_suuntoAppDownloadState, "suuntoAppDownloadState"},
                              {&Properties::m_polarDownloadState, "polarDownloadState"}})
        (*properties).*field = coder.decodeObjectOfClasses(serviceStateClasses(), QString::fromLatin1(key));
    properties->m_healthKitDownloadState =
        coder.decodeObjectOfClasses(healthKitStateClasses(), QStringLiteral("healthKitDownloadState"));
    coder.setRequiresSecureCoding(wasSecure);
    return properties;
}

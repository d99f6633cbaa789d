/*
 * Registers TarvikActivitySegment with the keyed-archive coding registry and writes and reads its
 * six fields under fixed string keys. registerCoding maps the class name to decode so that an
 * unarchiver can build segments by name. encodeWithCoder and decode share the same key constants,
 * so a renamed key would stop existing archives from reading back.
 */
#include "src/core/model/ActivitySegment.h"
#include "src/core/model/ModelDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

namespace {

// Archives store values under these exact strings; changing one makes older archives decode that
// field as missing.
const QString kTypeKey = QStringLiteral("type");
const QString kUnitsKey = QStringLiteral("units");
const QString kValueKey = QStringLiteral("value");
const QString kTrackStartIndexKey = QStringLiteral("trackStartIndex");
const QString kTrackEndIndexKey = QStringLiteral("trackEndIndex");
const QString kNameKey = QStringLiteral("name");

} // namespace

void TarvikActivitySegment::registerCoding()
{
    // call_once makes repeated or concurrent registration calls harmless: only the first one
    // registers.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<TarvikActivitySegment>(
            QStringLiteral("TarvikActivitySegment"), platform::ArchiveClass::Object, &TarvikActivitySegment::decode);
    });
}

void TarvikActivitySegment::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_type, kTypeKey);
    coder.encodeDouble(m_units, kUnitsKey);
    coder.encodeDouble(m_value, kValueKey);
    coder.encodeInteger(m_trackStartIndex, kTrackStartIndexKey);
    coder.encodeInteger(m_trackEndIndex, kTrackEndIndexKey);
    // The name is optional; decode reads it back with decodeOptionalString under the same key.
    coder.encodeObject(codedOptional(m_name), kNameKey);
}

// Keys are read by name, so the order in which the constructor arguments are evaluated does not
// matter. For the type, a stored 4294967295 (0xffffffff) comes back as the qint32 -1, and a stored
// 0x100000005 comes back as 5.
platform::Ref<TarvikActivitySegment> TarvikActivitySegment::decode(platform::KeyedUnarchiver& coder)
{
    // The type keeps the low 32 bits of the stored integer.
    return std::make_shared<TarvikActivitySegment>(
        qint32(quint32(quint64(coder.decodeInteger(kTypeKey)) & 0xffffffffu)), coder.decodeDouble(kUnitsKey),
        coder.decodeDouble(kValueKey), coder.decodeInteger(kTrackStartIndexKey),
        coder.decodeInteger(kTrackEndIndexKey), decodeOptionalString(coder, kNameKey));
}

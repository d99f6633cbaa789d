#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QVariant>

namespace platform {

// A reference into a keyed archive's object table.
struct PlistUID {
    quint64 value = 0;
    bool operator==(const PlistUID&) const = default;
};

// Property lists hold QVariants of these types, which stay distinct end to end:
// bool, qint64 (quint64 above the signed range), double, QString, QByteArray,
// platform::Date, QVariantList (arrays; sets read as arrays), QVariantMap
// (dictionaries with string keys) and PlistUID. Writing also takes the other
// integer types, float, QStringList, QVariantHash and QDateTime.
namespace PropertyList {

enum class Format { Binary, Xml };

// Error codes of the Cocoa error domain for property lists.
enum ErrorCode : qint64 {
    ReadCorruptError = 3840,
    WriteInvalidError = 3852,
};

// Serialises `root`; on an unsupported value returns an empty array and sets `error`.
QByteArray toBinary(const QVariant& root, Error* error = nullptr);
QByteArray toXml(const QVariant& root, Error* error = nullptr);

// Reads a binary ("bplist00") or XML property list. Damaged input gives an invalid
// QVariant and sets `error`; it never crashes or loops.
QVariant read(const QByteArray& data, Error* error = nullptr, Format* format = nullptr);

} // namespace PropertyList
} // namespace platform

Q_DECLARE_METATYPE(platform::PlistUID)

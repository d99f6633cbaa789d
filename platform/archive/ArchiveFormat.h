#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Names and encodings of the keyed-archive layout shared by the archiver and
// the unarchiver.
namespace platform {

constexpr qint64 kArchiveVersion = 100000;
// Cocoa error codes of keyed archives.
constexpr qint64 kCoderReadCorruptError = 4864;
constexpr qint64 kCoderValueNotFoundError = 4865;
constexpr qint64 kCoderInvalidValueError = 4866;

namespace ArchiveKey {
inline const QString archiver = QStringLiteral("$archiver");
inline const QString archiverName = QStringLiteral("NSKeyedArchiver");
inline const QString version = QStringLiteral("$version");
inline const QString top = QStringLiteral("$top");
inline const QString objectsTable = QStringLiteral("$objects");
inline const QString nullObject = QStringLiteral("$null");
inline const QString classKey = QStringLiteral("$class");
inline const QString className = QStringLiteral("$classname");
inline const QString classes = QStringLiteral("$classes");
inline const QString string = QStringLiteral("NS.string");
inline const QString bytes = QStringLiteral("NS.bytes");
inline const QString data = QStringLiteral("NS.data");
inline const QString time = QStringLiteral("NS.time");
inline const QString objects = QStringLiteral("NS.objects");
inline const QString keys = QStringLiteral("NS.keys");
inline const QString uuidBytes = QStringLiteral("NS.uuidbytes");
inline const QString base = QStringLiteral("NS.base");
inline const QString relative = QStringLiteral("NS.relative");
inline const QString attributedText = QStringLiteral("NSString");
inline const QString colorSpace = QStringLiteral("NSColorSpace");
inline const QString catalogName = QStringLiteral("NSCatalogName");
inline const QString colorName = QStringLiteral("NSColorName");
inline const QString components = QStringLiteral("NSComponents");
inline const QString mantissa = QStringLiteral("NS.mantissa");
inline const QString exponent = QStringLiteral("NS.exponent");
inline const QString length = QStringLiteral("NS.length");
inline const QString negative = QStringLiteral("NS.negative");
} // namespace ArchiveKey

// A decimal number as archived: up to eight little-endian 16-bit words of mantissa.
struct DecimalParts {
    QByteArray mantissa; // 16 bytes
    int exponent = 0;
    int length = 0;      // words in use
    bool negative = false;
};
DecimalParts decimalParts(double value);
double decimalValue(const QByteArray& mantissa, int exponent, int length, bool negative);

// The components key of a colour space ("NSRGB", "NSWhite", "NSCMYK"), empty for others.
QString colorComponentsKey(int colorSpace);
// Components as the archive stores them: numbers separated by spaces, NUL-terminated.
QByteArray formatColorComponents(const QList<double>& components);
QList<double> parseColorComponents(const QByteArray& text);

} // namespace platform

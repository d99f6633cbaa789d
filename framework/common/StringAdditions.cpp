/*
 * Text helpers for collapsing blanks, joining two texts with a separator, and percent encoding and
 * decoding. Decoding first turns the escapes back into bytes and then reads all of those bytes as
 * UTF-8 in a single pass.
 */
#include "framework/common/StringAdditions.h"

#include "platform/core/Format.h"

#include <QStringDecoder>
#include <QUrl>

namespace {

// Returns the value 0 to 15 of one hex digit in either case, and -1 for anything else, which
// URLDecodedString treats as an invalid escape.
int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString stringByRemovingDuplicateWhitespaces(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString stringByConcatenatingString(const QString& first, const QString& second, const QString& separator)
{
    if (first.isNull())
        return second;
    if (second.isNull())
        return first;
    return platform::stringWithFormat(QStringLiteral("%@%@%@"), first, separator, second);
}

QString URLEncodedString(const QString& text)
{
    // Without extra exclusions Qt leaves exactly the unreserved characters as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString URLDecodedString(const QString& text)
{
    // Escapes are read in the UTF-8 bytes, so literal non-ASCII characters pass through and join
    // the decoded bytes unchanged.
    const QByteArray input = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(input.size());
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (input.at(i) != '%') {
            bytes += input.at(i);
            continue;
        }
        // An escape needs two more bytes: for "a%4" at i = 1, i + 2 is 3 and the size is 3, so the
        // whole result is null.
        if (i + 2 >= input.size())
            return {};
        const int high = hexValue(uchar(input.at(i + 1)));
        const int low = hexValue(uchar(input.at(i + 2)));
        if (high < 0 || low < 0)
            return {};
        // Two digits make one byte, e.g. "%C3" gives 12 * 16 + 3 = 195; characters of several
        // bytes are rebuilt only by the UTF-8 decoding below.
        bytes += char(high * 16 + low);
        i += 2;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    // An empty result may come back null; making it empty keeps null meaning only failure.
    if (decoded.isNull())
        decoded = QStringLiteral("");
    return decoded;
}

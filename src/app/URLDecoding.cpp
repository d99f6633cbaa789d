#include "src/app/URLDecoding.h"

#include "framework/common/StringAdditions.h"

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isEscapeAt(const QString& text, qsizetype index)
{
    return index + 2 < text.size() && text.at(index) == QLatin1Char('%') && isHexDigit(text.at(index + 1)) &&
           isHexDigit(text.at(index + 2));
}

// The number of bytes of the UTF-8 sequence its first byte starts (1 for a stray byte).
int sequenceLength(uchar lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QString URLDecodedStringAsFarAsValid(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype index = 0;
    while (index < text.size()) {
        if (!isEscapeAt(text, index)) {
            result += text.at(index++);
            continue;
        }
        // One character's escapes at a time: a broken sequence stays as written, alone.
        const int length = sequenceLength(uchar(text.mid(index + 1, 2).toInt(nullptr, 16)));
        qsizetype end = index;
        for (int byte = 0; byte < length && isEscapeAt(text, end); ++byte)
            end += 3;
        const QString decoded = URLDecodedString(text.mid(index, end - index));
        if (decoded.isNull() || end - index != 3 * length) {
            result += text.mid(index, 3);
            index += 3;
        } else {
            result += decoded;
            index = end;
        }
    }
    return result;
}

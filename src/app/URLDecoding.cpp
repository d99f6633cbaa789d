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
        qsizetype end = index;
        while (isEscapeAt(text, end))
            end += 3;
        const QString run = text.mid(index, end - index);
        const QString decoded = URLDecodedString(run);
        result += decoded.isNull() ? run : decoded;
        index = end;
    }
    return result;
}

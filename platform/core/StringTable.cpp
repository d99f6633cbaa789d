#include "platform/core/StringTable.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace platform {
namespace {

QString decodeText(const QByteArray& data)
{
    // A UTF-16 byte-order mark of either byte order selects UTF-16 decoding; anything else is read
    // as UTF-8.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16);
        return decoder.decode(data);
    }
    QString text = QString::fromUtf8(data);
    // A UTF-8 byte-order mark decodes to U+FEFF, which is dropped so that it can't join the first
    // key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool isBareCharacter(QChar c)
{
    // Characters allowed in an unquoted key or value.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char(':')
        || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-');
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The parser keeps a reference to the text, so the text must outlive it. m_error records errors
// found inside skipping or string reading, and that message replaces the caller's more general
// one.
class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    bool run(QHash<QString, QString>& entries, QString* error)
    {
        // The loop stops at the end of the text, or at an unterminated comment.
        while (skipBlanksAndComments()) {
            const std::optional<QString> key = readString();
            if (!key)
                return fail(error, QStringLiteral("expected a quoted key"));
            if (!skipBlanksAndComments())
                return fail(error, QStringLiteral("unexpected end after a key"));
            // A key with no "= value" maps to itself, as in "key";.
            QString value = *key;
            if (peek() == QLatin1Char('=')) {
                ++m_pos;
                if (!skipBlanksAndComments())
                    return fail(error, QStringLiteral("unexpected end after '='"));
                const std::optional<QString> read = readString();
                if (!read)
                    return fail(error, QStringLiteral("expected a quoted value"));
                value = *read;
                // The result is not needed here: at the end of the text peek returns a null QChar,
                // which fails the ';' check below.
                skipBlanksAndComments();
            }
            if (peek() != QLatin1Char(';'))
                return fail(error, QStringLiteral("expected ';'"));
            ++m_pos;
            // A repeated key replaces the earlier value.
            entries.insert(*key, value);
        }
        // An unterminated comment between entries ends the loop, so it is reported here.
        if (!m_error.isEmpty())
            return fail(error, m_error);
        return true;
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    bool fail(QString* error, const QString& what) const
    {
        if (error) {
            const int line = int(QStringView(m_text).left(m_pos).count(QLatin1Char('\n'))) + 1;
            *error = QStringLiteral("line %1: %2").arg(line).arg(m_error.isEmpty() ? what : m_error);
        }
        return false;
    }

    // Skips white space and comments; false at the end of the text or in an unterminated comment.
    bool skipBlanksAndComments()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char('/') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('/')) {
                const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
                // A line comment with no newline after it runs to the end of the text.
                m_pos = end < 0 ? m_text.size() : end + 1;
            } else if (c == QLatin1Char('/') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('*')) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0) {
                    m_error = QStringLiteral("unterminated comment");
                    return false;
                }
                m_pos = end + 2;
            } else {
                return true;
            }
        }
        return false;
    }

    std::optional<QString> readString()
    {
        if (peek() == QLatin1Char('"'))
            return readQuoted();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isBareCharacter(m_text.at(m_pos)))
            ++m_pos;
        // An empty bare token leaves m_error empty, so the caller's message is the one reported.
        if (m_pos == start)
            return std::nullopt;
        return m_text.mid(start, m_pos - start);
    }

    std::optional<QString> readQuoted()
    {
        ++m_pos; // opening quote
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"'))
                return out;
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the string unterminated.
            if (m_pos >= m_text.size())
                break;
            out += readEscape();
        }
        m_error = QStringLiteral("unterminated string");
        return std::nullopt;
    }

    // The character after a backslash, already past it.
    QChar readEscape()
    {
        const QChar c = m_text.at(m_pos++);
        switch (c.unicode()) {
        case 'n': return QLatin1Char('\n');
        case 't': return QLatin1Char('\t');
        case 'r': return QLatin1Char('\r');
        case 'a': return QChar(7);
        case 'b': return QChar(8);
        case 'f': return QChar(12);
        case 'v': return QChar(11);
        case 'U':
        case 'u': {
            int value = 0;
            int digits = 0;
            for (; digits < 4 && m_pos < m_text.size() && hexDigit(m_text.at(m_pos)) >= 0; ++digits)
                value = value * 16 + hexDigit(m_text.at(m_pos++));
            return digits == 0 ? c : QChar(char16_t(value));
        }
        default:
            break;
        }
        // Up to three octal digits: "\101" gives 65 and "\0" gives U+0000.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
            int value = c.unicode() - '0';
            for (int n = 1; n < 3 && m_pos < m_text.size() && m_text.at(m_pos) >= QLatin1Char('0')
                 && m_text.at(m_pos) <= QLatin1Char('7'); ++n)
                value = value * 8 + (m_text.at(m_pos++).unicode() - '0');
            return QChar(char16_t(value));
        }
        return c; // \" \\ \' and any other character stand for themselves
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

StringTable StringTable::parse(const QByteArray& data, QString* error)
{
    const QString text = decodeText(data);
    StringTable table;
    if (error)
        error->clear();
    // The parser's result isn't checked: failure shows only in the error text, and the table keeps
    // the entries read so far.
    Parser(text).run(table.m_entries, error);
    return table;
}

StringTable StringTable::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        // An unreadable file gives an empty table.
        return {};
    }
    StringTable table = parse(file.readAll(), error);
    // The message is prefixed with the path only when parsing reported an error.
    if (error && !error->isEmpty())
        *error = path + QStringLiteral(", ") + *error;
    return table;
}

} // namespace platform

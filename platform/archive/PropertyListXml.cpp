/*
 * Converts between the XML form of a property list and QVariant trees. XmlReader walks a
 * QXmlStreamReader recursively: readValue picks a reader by element name, and arrays and
 * dictionaries recurse with a depth counter. Every failure goes through fail, which keeps the
 * first reason and raises a stream error, so each enclosing readNextStartElement loop stops.
 * XmlWriter does the reverse, choosing by the QVariant's type id; it writes a DOCTYPE line, a
 * plist element and one nested value, and stops at the first value it cannot write. The two free
 * functions wrap each class and turn its failure into an invalid QVariant or an empty array plus
 * an error text.
 */
#include "platform/archive/PropertyListXml.h"

#include "platform/core/Date.h"
#include "platform/archive/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace platform {

namespace {

class XmlReader {
public:
    // maxDepth bounds the recursion so deeply nested input fails instead of exhausting the stack;
    // the root value is read at depth 0.
    XmlReader(const QByteArray& data, int maxDepth) : m_xml(data), m_maxDepth(maxDepth) {}

    QVariant readDocument()
    {
        // The outermost element must be plist, or nothing is read.
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("plist"))
            return fail(QStringLiteral("no plist element"));
        // Moves onto the single root value inside plist; nothing after that value inside plist is
        // examined.
        if (!m_xml.readNextStartElement())
            return fail(QStringLiteral("empty plist element"));
        QVariant root = readValue(0);
        // The stream's own error state is checked too, so a parse error reported while reading an
        // otherwise valid-looking value still fails the document.
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        return root;
    }

    QString error() const { return m_error; }

private:
    // Keeps the first reason, so the later fail in readDocument with the stream's error text does
    // not replace it. Raising the error on the stream makes every pending readNextStartElement
    // return false, which unwinds the recursion; the invalid QVariant tells callers that reading
    // failed.
    QVariant fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
        m_xml.raiseError(why);
        return {};
    }

    // Called at the start element of a value; returns after its end element.
    QVariant readValue(int depth)
    {
        // Depth counts containers from the root. With maxDepth 2, a dict holding an array holding
        // an integer is accepted (the integer is at depth 2), while one more level fails.
        if (depth > m_maxDepth)
            return fail(QStringLiteral("nesting too deep"));
        const QStringView name = m_xml.name();
        if (name == QLatin1String("dict"))
            return readDictionary(depth);
        if (name == QLatin1String("array")) {
            QVariantList list;
            // Members are read until readNextStartElement meets the array's end element. Every
            // invalid result in this class comes with a stream error, so an invalid member is
            // passed up without calling fail again.
            while (m_xml.readNextStartElement()) {
                QVariant member = readValue(depth + 1);
                if (!member.isValid())
                    return {};
                list.append(std::move(member));
            }
            // readNextStartElement also returns false on a stream error, so the loop ending does
            // not by itself mean the list is complete.
            return m_xml.hasError() ? QVariant() : QVariant(list);
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool value = name == QLatin1String("true");
            // true and false elements have no content, but the reader must still be moved past
            // their end element, as every value reader here leaves it.
            m_xml.skipCurrentElement();
            return QVariant(value);
        }
        // String text is returned as it stands, without the trimming applied to integers, reals
        // and dates.
        if (name == QLatin1String("string"))
            return text();
        if (name == QLatin1String("integer"))
            return integer(text().toString().trimmed());
        if (name == QLatin1String("real"))
            return real(text().toString().trimmed());
        // The element text is decoded from base64 into the raw bytes.
        if (name == QLatin1String("data"))
            return QVariant(QByteArray::fromBase64(text().toString().toLatin1()));
        if (name == QLatin1String("date")) {
            // Qt::ISODate accepts the yyyy-MM-ddTHH:mm:ssZ form that writeDate produces; a text it
            // cannot parse fails the document.
            QDateTime when = QDateTime::fromString(text().toString().trimmed(), Qt::ISODate);
            if (!when.isValid())
                return fail(QStringLiteral("bad date"));
            return QVariant::fromValue(Date::fromDateTime(when));
        }
        // Any other element name fails the document, including key or plist in a value position.
        return fail(QStringLiteral("unknown element %1").arg(name.toString()));
    }

    QVariant text()
    {
        // readElementText consumes through the end element; an empty element gives an empty
        // string, not a failure.
        QString value = m_xml.readElementText();
        return m_xml.hasError() ? QVariant() : QVariant(value);
    }

    QVariant integer(const QString& text)
    {
        bool ok = false;
        // Base 0 lets the prefix choose the base: "0x1F" gives 31 and "017" gives 15. Text above
        // the qint64 range but within quint64, such as 18446744073709551615, comes back as
        // quint64.
        const qint64 value = text.toLongLong(&ok, 0);
        if (ok)
            return QVariant(value);
        const quint64 big = text.toULongLong(&ok, 0);
        return ok ? QVariant(big) : fail(QStringLiteral("bad integer"));
    }

    QVariant real(const QString& text)
    {
        const QString lower = text.toLower();
        if (lower == QLatin1String("nan"))
            return QVariant(std::nan(""));
        if (lower == QLatin1String("inf") || lower == QLatin1String("+inf"))
            return QVariant(HUGE_VAL);
        if (lower == QLatin1String("-inf"))
            return QVariant(-HUGE_VAL);
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? QVariant(value) : fail(QStringLiteral("bad real"));
    }

    QVariant readDictionary(int depth)
    {
        QVariantMap map;
        // Entries must alternate a key element and a value element. A repeated key keeps the later
        // value, because QVariantMap::insert replaces.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("key"))
                return fail(QStringLiteral("dictionary entry without key"));
            // The key text is taken untrimmed, and the reader is left on the key's end element, so
            // the next readNextStartElement finds the value.
            const QString key = m_xml.readElementText();
            if (!m_xml.readNextStartElement())
                return fail(QStringLiteral("dictionary key without value"));
            QVariant value = readValue(depth + 1);
            if (!value.isValid())
                return {};
            map.insert(key, std::move(value));
        }
        if (m_xml.hasError())
            return {};
        // Keyed archives in XML form write their references this way.
        const auto uid = map.constFind(QStringLiteral("CF$UID"));
        // Only a dict whose sole entry is a non-negative CF$UID integer becomes a PlistUID.
        // {"CF$UID": 5, "x": 1} or a CF$UID of -1 stays a dictionary, and so does one above
        // qint64's range, because it reads as quint64.
        if (map.size() == 1 && uid != map.cend() && uid->userType() == QMetaType::LongLong && uid->toLongLong() >= 0)
            return QVariant::fromValue(PlistUID{quint64(uid->toLongLong())});
        return QVariant(map);
    }

    QXmlStreamReader m_xml;
    int m_maxDepth;
    // The first failure reason; it stays empty while reading succeeds.
    QString m_error;
};

class XmlWriter {
public:
    // A negative indent makes QXmlStreamWriter indent with tabs, here one tab per level.
    explicit XmlWriter(QByteArray* out) : m_xml(out) { m_xml.setAutoFormatting(true); m_xml.setAutoFormattingIndent(-1); }

    bool write(const QVariant& root)
    {
        m_xml.writeStartDocument();
        m_xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
        m_xml.writeStartElement(QStringLiteral("plist"));
        m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        // On failure the document is left unfinished; writeXmlPropertyList then drops the buffer,
        // so no partial XML reaches the caller.
        if (!writeValue(root, 0))
            return false;
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        return true;
    }

    // The reason the first refused value was refused, read by writeXmlPropertyList.
    QString error;

private:
    bool writeValue(const QVariant& value, int depth)
    {
        // This limit is fixed at 512 whatever limit the reader is given; a value at depth 512 is
        // still written.
        if (depth > 512) {
            error = QStringLiteral("nesting too deep");
            return false;
        }
        const int type = value.userType();
        // Types are matched by exact meta type id, so a custom type that could convert to one of
        // these is not converted here but reaches the checks after the switch.
        switch (type) {
        case QMetaType::Bool:
            m_xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            return true;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
            // Signed types are written through toLongLong and unsigned ones through toULongLong,
            // so quint64 18446744073709551615 is written in full rather than as -1.
            m_xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
            return true;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UChar:
            m_xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            // Seventeen significant digits are enough to give back the same double on reading.
            m_xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
            return true;
        case QMetaType::QString:
            m_xml.writeTextElement(QStringLiteral("string"), value.toString());
            return true;
        case QMetaType::QByteArray:
            m_xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
            return true;
        case QMetaType::QDateTime:
            writeDate(Date::fromDateTime(value.toDateTime()));
            return true;
        // A QStringList becomes a QVariantList through toList, so it reads back as an array of
        // strings.
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            m_xml.writeStartElement(QStringLiteral("array"));
            for (const QVariant& member : value.toList()) {
                if (!writeValue(member, depth + 1))
                    return false;
            }
            m_xml.writeEndElement();
            return true;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            // A QVariantHash is converted to a QVariantMap, so its keys are written in sorted
            // order.
            const QVariantMap map = value.toMap();
            m_xml.writeStartElement(QStringLiteral("dict"));
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                m_xml.writeTextElement(QStringLiteral("key"), it.key());
                if (!writeValue(it.value(), depth + 1))
                    return false;
            }
            m_xml.writeEndElement();
            return true;
        }
        default:
            break;
        }
        // Date and PlistUID are registered custom types with no fixed QMetaType case, so they are
        // checked after the switch.
        if (type == qMetaTypeId<Date>()) {
            writeDate(value.value<Date>());
            return true;
        }
        // A UID is written as the one-entry CF$UID dictionary that readDictionary turns back into
        // a PlistUID.
        if (type == qMetaTypeId<PlistUID>()) {
            m_xml.writeStartElement(QStringLiteral("dict"));
            m_xml.writeTextElement(QStringLiteral("key"), QStringLiteral("CF$UID"));
            m_xml.writeTextElement(QStringLiteral("integer"), QString::number(value.value<PlistUID>().value));
            m_xml.writeEndElement();
            return true;
        }
        error = QStringLiteral("values of type %1 cannot be stored in a property list")
                    .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid"));
        return false;
    }

    void writeDate(Date date)
    {
        // Dates are written in UTC to whole seconds, so any fraction of a second is lost in the
        // XML form.
        const QDateTime when = date.toDateTime().toTimeZone(QTimeZone::utc());
        m_xml.writeTextElement(QStringLiteral("date"), when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    }

    QXmlStreamWriter m_xml;
};

} // namespace

QVariant readXmlPropertyList(const QByteArray& data, int maxDepth, QString* error)
{
    XmlReader reader(data, maxDepth);
    QVariant root = reader.readDocument();
    // Any invalid root counts as a failure; a generic text is used when the reader recorded no
    // reason.
    if (!root.isValid() && error)
        *error = reader.error().isEmpty() ? QStringLiteral("not a property list") : reader.error();
    return root;
}

QByteArray writeXmlPropertyList(const QVariant& root, QString* error)
{
    // The output is collected in a local buffer and returned only when the whole tree was written.
    QByteArray out;
    XmlWriter writer(&out);
    if (!writer.write(root)) {
        if (error)
            *error = writer.error;
        return {};
    }
    return out;
}

} // namespace platform

#include "framework/common/QZXMLDocument.h"

#include "platform/Error.h"

#include <QFile>
#include <pugixml.hpp>

namespace {

constexpr qint64 kFileReadNoSuchFileError = 260;
constexpr qint64 kFileReadUnknownError = 256;

// Defaults of the parser: entities of XML itself and character references only;
// DOCTYPE, comments and processing instructions are skipped, blank-only text dropped.
constexpr unsigned kParseOptions = pugi::parse_default;

} // namespace

struct QZXMLDocument::Parser {
    pugi::xml_document document;

    void parse(const void* contents, size_t size, pugi::xml_encoding encoding, platform::Error* error)
    {
        const pugi::xml_parse_result result = document.load_buffer(contents, size, kParseOptions, encoding);
        if (result)
            return;
        document.reset(); // no partial tree
        if (error)
            *error = platform::Error(XMLParserErrorDomain, result.status,
                                     QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(result.description()))
                                         .arg(result.offset));
    }
};

QZXMLDocument::QZXMLDocument(const QByteArray& data, int /*options*/, platform::Error* error)
    : m_xmlParser(std::make_unique<Parser>())
{
    m_xmlParser->parse(data.constData(), size_t(data.size()), pugi::encoding_auto, error);
}

QZXMLDocument::QZXMLDocument(const QString& xmlString, int /*options*/, platform::Error* error)
    : m_xmlParser(std::make_unique<Parser>())
{
    const QByteArray utf8 = xmlString.toUtf8();
    m_xmlParser->parse(utf8.constData(), size_t(utf8.size()), pugi::encoding_utf8, error);
}

QZXMLDocument::QZXMLDocument(const QUrl& url, int /*options*/, platform::Error* error)
    : m_xmlParser(std::make_unique<Parser>())
{
    QFile file(url.isLocalFile() ? url.toLocalFile() : url.toString());
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            const qint64 code = file.exists() ? kFileReadUnknownError : kFileReadNoSuchFileError;
            QVariantMap info{{platform::LocalizedDescriptionKey, file.errorString()},
                             {platform::FilePathErrorKey, file.fileName()}};
            *error = platform::Error(platform::CocoaErrorDomain, code, info);
        }
        return;
    }
    const QByteArray data = file.readAll();
    m_xmlParser->parse(data.constData(), size_t(data.size()), pugi::encoding_auto, error);
}

QZXMLDocument::~QZXMLDocument() = default;
QZXMLDocument::QZXMLDocument(QZXMLDocument&&) noexcept = default;
QZXMLDocument& QZXMLDocument::operator=(QZXMLDocument&&) noexcept = default;

QZXMLElement QZXMLDocument::rootElement() const
{
    const pugi::xml_node root = m_xmlParser->document.document_element();
    return root ? QZXMLElement(root.internal_object()) : QZXMLElement();
}

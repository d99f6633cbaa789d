/*
 * Parses XML with pugixml from bytes, a string or a file into a Parser that owns both the bytes
 * and the tree. Parsing in place leaves node names and texts pointing into those bytes.
 * rootElement hands out raw handles into the tree, so the handles stay valid only while the Parser
 * lives. Moving the document transfers the Parser pointer, so the tree itself is not moved.
 */
#include "framework/common/QZXMLDocument.h"

#include "platform/core/Error.h"

#include <QFile>
#include <pugixml.hpp>

namespace {

// Codes given to a failed file open in the platform's error domain: the first for a file that does
// not exist, the second for any other failure.
constexpr qint64 kFileReadNoSuchFileError = 260;
constexpr qint64 kFileReadUnknownError = 256;

// Defaults of the parser: entities of XML itself and character references only;
// DOCTYPE, comments and processing instructions are skipped, blank-only text dropped.
constexpr unsigned kParseOptions = pugi::parse_default;

} // namespace

struct QZXMLDocument::Parser {
    QByteArray buffer; // parsed in place; names and texts point into it
    pugi::xml_document document;

    void parse(QByteArray contents, pugi::xml_encoding encoding, platform::Error* error)
    {
        // The buffer must outlive the tree, since every name and text in the tree points into it.
        buffer = std::move(contents);
        // data() copies only when the bytes are shared with the caller.
        const pugi::xml_parse_result result =
            document.load_buffer_inplace(buffer.data(), size_t(buffer.size()), kParseOptions, encoding);
        if (result)
            return;
        // On failure both the tree and the buffer are cleared, so rootElement finds nothing. The
        // error carries pugixml's status code and a message such as "description at offset 42".
        document.reset(); // no partial tree
        buffer.clear();
        if (error)
            *error = platform::Error(XMLParserErrorDomain, result.status,
                                     QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(result.description()))
                                         .arg(result.offset));
    }
};

QZXMLDocument::QZXMLDocument(QByteArray data, int /*options*/, platform::Error* error)
    : m_xmlParser(std::make_unique<Parser>())
{
    // Raw bytes let pugixml detect the encoding from a byte-order mark or the XML declaration.
    m_xmlParser->parse(std::move(data), pugi::encoding_auto, error);
}

QZXMLDocument::QZXMLDocument(const QString& xmlString, int /*options*/, platform::Error* error)
    : m_xmlParser(std::make_unique<Parser>())
{
    // The string is converted to UTF-8 first, so the encoding is stated rather than detected.
    m_xmlParser->parse(xmlString.toUtf8(), pugi::encoding_utf8, error);
}

QZXMLDocument::QZXMLDocument(const QUrl& url, int /*options*/, platform::Error* error)
    : m_xmlParser(std::make_unique<Parser>())
{
    // A URL that is not a local file is handed to QFile as its full text, which QFile then treats
    // as a path.
    QFile file(url.isLocalFile() ? url.toLocalFile() : url.toString());
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            // exists() separates a missing file from one that exists but cannot be opened.
            const qint64 code = file.exists() ? kFileReadUnknownError : kFileReadNoSuchFileError;
            QVariantMap info{{platform::LocalizedDescriptionKey, file.errorString()},
                             {platform::FilePathErrorKey, file.fileName()}};
            *error = platform::Error(platform::CocoaErrorDomain, code, info);
        }
        // The Parser keeps its empty tree, so rootElement gives no node.
        return;
    }
    m_xmlParser->parse(file.readAll(), pugi::encoding_auto, error);
}

QZXMLDocument::~QZXMLDocument() = default;
QZXMLDocument::QZXMLDocument(QZXMLDocument&&) noexcept = default;
QZXMLDocument& QZXMLDocument::operator=(QZXMLDocument&&) noexcept = default;

QZXMLElement QZXMLDocument::rootElement() const
{
    // The document element is the first element child of the document; an empty or failed tree
    // gives a null node.
    const pugi::xml_node root = m_xmlParser->document.document_element();
    return root ? QZXMLElement(root.internal_object()) : QZXMLElement();
}

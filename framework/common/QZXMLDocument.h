#pragma once

#include "framework/common/QZXMLNode.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

namespace platform {
class Error;
}

inline const QString XMLParserErrorDomain = QStringLiteral("XMLParserErrorDomain");

// A read-only XML tree for the importers. Document type declarations are skipped:
// no DTD is processed and no external entity is read. Namespace prefixes are not
// resolved, so undeclared ones parse. A document that failed to parse has no root
// element and reports why through `error`; `options` are not used.
class QZXMLDocument {
public:
    // Parses in place: hand the data over (std::move) to spare a copy.
    explicit QZXMLDocument(QByteArray data, int options = 0, platform::Error* error = nullptr);
    explicit QZXMLDocument(const QString& xmlString, int options = 0, platform::Error* error = nullptr);
    // Reads a local file whole; a read failure leaves an empty document and the read error.
    explicit QZXMLDocument(const QUrl& url, int options = 0, platform::Error* error = nullptr);
    ~QZXMLDocument();
    QZXMLDocument(QZXMLDocument&&) noexcept;
    QZXMLDocument& operator=(QZXMLDocument&&) noexcept;

    // The root element, or no node.
    QZXMLElement rootElement() const;

private:
    struct Parser;
    std::unique_ptr<Parser> m_xmlParser;
};

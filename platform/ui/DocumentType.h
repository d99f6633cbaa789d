#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace platform {

enum class DocumentRole { Editor, Viewer };

// A kind of document the application declares at start: how its files are named and
// whether it can write them.
struct DocumentType {
    QString identifier;
    // Localisation key of the type's name (shown in panels).
    QString nameKey;
    // Without the dot; the first one is given to new files.
    QStringList extensions;
    QString mimeTypeName;
    // A package is a folder that the user sees as one document.
    bool isPackage = false;
    DocumentRole role = DocumentRole::Editor;
    bool isWritable = true;

    bool hasExtension(const QString& extension) const;
};

// The declared type of the file or folder at `url`: by extension (any case) and by whether it
// is a folder. A folder is a document only when its extension names a package type. Nothing,
// with the error set, when no type matches or the file is missing.
const DocumentType* documentTypeForURL(const std::vector<DocumentType>& types, const QUrl& url, Error* error);

// The document types the application declares: the bundle's "DocumentTypes.json", the one
// table that the desktop entry's and the MIME database's types are kept equal to. Entries
// without an identifier, an extension or a MIME type are left out with a log line; an
// unreadable table gives none, with the reason.
std::vector<DocumentType> declaredDocumentTypes(QString* error = nullptr);
std::vector<DocumentType> documentTypesFromJSON(const QByteArray& json, QString* error = nullptr);

} // namespace platform

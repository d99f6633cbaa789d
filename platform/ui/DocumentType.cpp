/*
 * Reads the document types the application declares from a JSON table among the bundle's resources
 * and matches files to them. documentTypesFromJSON turns each entry of the "documentTypes" array
 * into a DocumentType, deriving the role and the writability when the entry leaves them out, and
 * drops incomplete entries. declaredDocumentTypes feeds it the bundle resource. documentTypeForURL
 * picks the first type, in table order, whose extension and package flag fit the file.
 */
#include "platform/ui/DocumentType.h"

#include "platform/core/FileWrapper.h"
#include "platform/core/Localization.h"
#include "platform/ui/DocumentErrors.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {

bool DocumentType::hasExtension(const QString& extension) const
{
    return extensions.contains(extension, Qt::CaseInsensitive);
}

const DocumentType* documentTypeForURL(const std::vector<DocumentType>& types, const QUrl& url, Error* error)
{
    const QFileInfo info(url.toLocalFile());
    // A missing file reports NoSuchFile, which errorTexts presents as an open failure with its own
    // informative text.
    if (!url.isLocalFile() || !info.exists()) {
        if (error)
            *error = documentError(FileReadNoSuchFileError, url);
        return nullptr;
    }
    const QString extension = info.suffix();
    // The first match wins. A folder matches only package types and a plain file only non-package
    // ones, so a folder "x.pkg" skips any non-package type with the extension pkg.
    for (const DocumentType& type : types)
        if (type.hasExtension(extension) && type.isPackage == info.isDir())
            return &type;
    if (error)
        *error = documentError(FileReadUnknownError, url, localized(QStringLiteral("DOCUMENT:ERROR:Unknown Type")));
    return nullptr;
}

std::vector<DocumentType> documentTypesFromJSON(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Invalid JSON gives an empty document, so the array is missing; the parse error, when there
    // is one, becomes the reported reason.
    const QJsonValue list = document.object().value(QLatin1String("documentTypes"));
    if (!list.isArray()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("no document types");
        return {};
    }
    std::vector<DocumentType> types;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject entry = value.toObject();
        DocumentType type;
        type.identifier = entry.value(QLatin1String("identifier")).toString();
        type.nameKey = entry.value(QLatin1String("name")).toString();
        // Empty and non-string extensions are skipped, so an entry whose extensions are all empty
        // is dropped below.
        for (const QJsonValue& extension : entry.value(QLatin1String("extensions")).toArray())
            if (!extension.toString().isEmpty())
                type.extensions.append(extension.toString());
        type.mimeTypeName = entry.value(QLatin1String("mimeType")).toString();
        type.isPackage = entry.value(QLatin1String("package")).toBool();
        // Any role other than exactly "Viewer", including a missing one, makes an Editor.
        type.role = entry.value(QLatin1String("role")).toString() == QLatin1String("Viewer") ? DocumentRole::Viewer : DocumentRole::Editor;
        // Without a boolean "writable" field, editors are writable and viewers are not.
        type.isWritable = entry.value(QLatin1String("writable")).toBool(type.role == DocumentRole::Editor);
        // Entries are still parsed in full before this check, so the log line can name the
        // identifier, which may be empty.
        if (type.identifier.isEmpty() || type.extensions.isEmpty() || type.mimeTypeName.isEmpty()) {
            logLine(QStringLiteral("Document types: incomplete entry \"%1\" left out").arg(type.identifier));
            continue;
        }
        types.push_back(type);
    }
    return types;
}

std::vector<DocumentType> declaredDocumentTypes(QString* error)
{
    QFile file(Bundle::pathForResource(QStringLiteral("DocumentTypes"), QStringLiteral("json")));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("no document type table among the resources");
        return {};
    }
    return documentTypesFromJSON(file.readAll(), error);
}

} // namespace platform

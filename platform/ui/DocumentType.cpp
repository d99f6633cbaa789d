#include "platform/ui/DocumentType.h"

#include "platform/core/FileWrapper.h"
#include "platform/core/Localization.h"
#include "platform/ui/DocumentErrors.h"

#include <QFileInfo>

namespace platform {

bool DocumentType::hasExtension(const QString& extension) const
{
    return extensions.contains(extension, Qt::CaseInsensitive);
}

const DocumentType* documentTypeForURL(const std::vector<DocumentType>& types, const QUrl& url, Error* error)
{
    const QFileInfo info(url.toLocalFile());
    if (!url.isLocalFile() || !info.exists()) {
        if (error)
            *error = documentError(FileReadNoSuchFileError, url);
        return nullptr;
    }
    const QString extension = info.suffix();
    for (const DocumentType& type : types)
        if (type.hasExtension(extension) && type.isPackage == info.isDir())
            return &type;
    if (error)
        *error = documentError(FileReadUnknownError, url, localized(QStringLiteral("DOCUMENT:ERROR:Unknown Type")));
    return nullptr;
}

} // namespace platform

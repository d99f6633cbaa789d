#pragma once

#include "platform/ui/Document.h"

#include <QString>

namespace platform {
class Object;
}

// Posted by the application's document, asynchronously on the main queue, around a save that
// takes long; the object is the document as a platform::Document pointer.
inline const QString kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName =
    QStringLiteral("kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName");
inline const QString kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName =
    QStringLiteral("kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName");

// What the window and sheet bases ask of the application's document: its data root, the
// object of the data's saving-progress notification. The document class implements it.
class TarvikDocumentDataSource {
public:
    virtual ~TarvikDocumentDataSource() = default;
    virtual platform::Object* tarvikDataObject() const = 0;
};

// The data root of a document that offers one; null otherwise.
inline platform::Object* tarvikDataObjectOfDocument(const platform::Document* document)
{
    const auto* source = dynamic_cast<const TarvikDocumentDataSource*>(document);
    return source ? source->tarvikDataObject() : nullptr;
}

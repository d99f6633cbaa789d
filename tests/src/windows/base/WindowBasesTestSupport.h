#pragma once

#include "src/windows/base/TarvikDocumentServices.h"
#include "platform/core/Object.h"
#include "platform/ui/Document.h"

#include <memory>

// A document that offers a data root, as the application's document does.
class DataDocument : public platform::Document, public TarvikDocumentDataSource {
public:
    platform::Object* tarvikDataObject() const override { return data.get(); }
    // The object the document's notifications are posted with.
    const void* sender() const { return static_cast<const platform::Document*>(this); }
    std::shared_ptr<platform::Object> data = std::make_shared<platform::Object>();
};

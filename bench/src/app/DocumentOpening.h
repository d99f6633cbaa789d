#pragma once

// Opening a package through the document controller, as the program does, for the shell's
// benchmarks.
#include "platform/core/MainQueue.h"
#include "platform/ui/DocumentType.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"

#include <QFile>
#include <QThread>

namespace tarvik::bench {

inline void registerDocumentTypes(TarvikDocumentController& controller)
{
    QFile types(QStringLiteral(TARVIK_SOURCE_DIR "/resources/DocumentTypes.json"));
    types.open(QIODevice::ReadOnly);
    for (const platform::DocumentType& type : platform::documentTypesFromJSON(types.readAll()))
        controller.registerDocumentType(type, [] { return std::make_shared<TarvikDocument>(); });
}

// Waits on the main thread for the open to complete; null when it failed.
inline std::shared_ptr<TarvikDocument> openPackage(TarvikDocumentController& controller, const QString& package,
                                                   bool display)
{
    std::shared_ptr<platform::Document> opened;
    bool done = false;
    controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), display,
                                             [&](platform::Document* document, bool, const platform::DocumentResult&) {
                                                 if (document)
                                                     opened = document->shared_from_this();
                                                 done = true;
                                             });
    while (!done) {
        platform::MainQueue::drain();
        QThread::usleep(100);
    }
    return std::dynamic_pointer_cast<TarvikDocument>(opened);
}

} // namespace tarvik::bench

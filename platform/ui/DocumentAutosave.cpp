#include "platform/core/Log.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

// Autosave in place and drafts, on the platform clock. A failed autosave, a refused one
// included, is shown to no one and tried again one delay later.
namespace platform {

void Document::scheduleAutosave(double delay)
{
    m_autosaveCall.cancel();
    if (delay <= 0.0 || m_closed)
        return;
    m_autosaveCall = MainQueue::after(delay, [this] { periodicAutosave(); });
}

void Document::periodicAutosave()
{
    if (m_closed || !hasUnautosavedChanges())
        return;
    // A save keeps its document alive until its completion has run.
    autosaveWithImplicitCancellability(true, [this](const DocumentResult& result) {
        if (result)
            scheduleAutosave(DocumentController::shared().autosavingDelay());
    });
}

void Document::autosaveWithImplicitCancellability(bool cancellable, SaveCompletion completion)
{
    QUrl url;
    SaveOperation operation = SaveOperation::AutosaveInPlace;
    QString type;
    if (!m_fileURL.isEmpty() && autosavesInPlace() && writableTypesForSaveOperation(SaveOperation::AutosaveInPlace).contains(m_fileType)) {
        url = m_fileURL;
        type = m_fileType;
    } else if (m_fileURL.isEmpty() && autosavesInPlace() && autosavesDrafts()) {
        operation = SaveOperation::AutosaveElsewhere;
        type = writableType(SaveOperation::AutosaveElsewhere);
        url = draftURL();
    }
    if (url.isEmpty() || !hasUnautosavedChanges()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    if (operation == SaveOperation::AutosaveElsewhere)
        QDir().mkpath(QFileInfo(url.toLocalFile()).absolutePath());
    m_implicitlyCancellable = cancellable;
    saveToURL(url, type, operation, std::move(completion));
    m_implicitlyCancellable = false;
}

// The draft keeps its place once written; a new one gets a name no other draft has.
QUrl Document::draftURL() const
{
    if (!m_autosavedContentsURL.isEmpty())
        return m_autosavedContentsURL;
    const DocumentType* type = DocumentController::shared().documentTypeNamed(writableType(SaveOperation::AutosaveElsewhere));
    if (!type)
        return {};
    QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!type->extensions.isEmpty())
        name += QLatin1Char('.') + type->extensions.front();
    return QUrl::fromLocalFile(QDir(DocumentController::shared().draftsFolder()).filePath(name));
}

void Document::deleteDraft()
{
    if (m_autosavedContentsURL.isEmpty())
        return;
    const QString path = m_autosavedContentsURL.toLocalFile();
    m_autosavedContentsURL.clear();
    const QFileInfo info(path);
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed && QFileInfo::exists(path))
        logLine(QStringLiteral("Document: could not delete the draft %1").arg(path));
}

} // namespace platform

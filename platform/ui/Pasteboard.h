#pragma once

#include "platform/core/Object.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QMimeData;

namespace platform {

// Pasteboard types. Custom types keep the names the application gives them
// ("TarvikActivityGroupsDragDropPboardType") and travel as MIME types of their own.
inline const QString PasteboardTypeString = QStringLiteral("public.utf8-plain-text");
inline const QString PasteboardTypeFileURL = QStringLiteral("public.file-url");
inline const QString FilenamesPboardType = QStringLiteral("NSFilenamesPboardType"); // the legacy list of paths
inline const QString PasteboardTypeTIFF = QStringLiteral("public.tiff");
inline const QString PasteboardTypePNG = QStringLiteral("public.png");

// Data offered under types, over QMimeData: the general pasteboard is the clipboard, a
// dragging pasteboard the data of one drag. File URLs read back only for existing, readable
// local files; a custom type's in-process payload only in the process that wrote it.
class Pasteboard {
public:
    // A private pasteboard (a drag's).
    Pasteboard();
    // Reads (and writes into) a drop's data, which Qt owns.
    explicit Pasteboard(const QMimeData* data);
    ~Pasteboard();
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    static Pasteboard& general();
    static Pasteboard& dragging();

    // Empties it; the answer counts the changes.
    long clearContents();
    long changeCount() const { return m_changeCount; }
    // The types offered, in the order written (file URLs also as the legacy list).
    QStringList types() const;
    // The first of `types` that is offered.
    QString availableTypeFromArray(const QStringList& types) const;

    bool setString(const QString& text, const QString& type = PasteboardTypeString);
    QString stringForType(const QString& type = PasteboardTypeString) const;
    bool setData(const QByteArray& data, const QString& type);
    QByteArray dataForType(const QString& type) const;
    bool writeFileURLs(const QList<QUrl>& urls);
    // Local files that exist and can be read; everything else is left out.
    QList<QUrl> readFileURLs() const;
    // The type's payload object, when this process wrote it; null otherwise.
    bool setPayload(const ObjectRef& object, const QString& type);
    ObjectRef payloadForType(const QString& type) const;

    // The types a destination may be offered: without file lists that hold no readable local
    // file and without payloads of another process.
    QStringList acceptableTypes() const;

    // The data as Qt sees it (a copy for the clipboard, which keeps its own).
    const QMimeData* mimeData() const;
    std::unique_ptr<QMimeData> copyMimeData() const;

    static QString mimeTypeForType(const QString& type);
    static QString typeForMimeType(const QString& mime);

private:
    enum class Kind { Private, Clipboard, Drop };
    explicit Pasteboard(Kind kind);
    QMimeData* writable();
    void commit();
    Kind m_kind;
    std::unique_ptr<QMimeData> m_data;
    const QMimeData* m_drop = nullptr;
    long m_changeCount = 0;
};

} // namespace platform

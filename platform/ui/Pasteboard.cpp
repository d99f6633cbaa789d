/*
 * Presents QMimeData under pasteboard type names for three kinds of board: a private one that owns
 * its data, the clipboard, and a drop whose data Qt owns. Each write goes through writable() and
 * then commit(). commit() counts the change and, for the clipboard, hands the edited copy over at
 * once. Payloads put an in-process object on the board as a process id and a token, which a
 * process-wide table of weak references resolves.
 */
#include "platform/ui/Pasteboard.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QMutex>
#include <map>

namespace platform {
namespace {

// Unknown type names travel after this prefix and payload references after the next one, so
// stringForType and dataForType never see a payload's token text.
const QString kCustomPrefix = QStringLiteral("application/x-tarvik-type;name=");
const QString kPayloadPrefix = QStringLiteral("application/x-tarvik-payload;name=");

// Payload objects of this process, by the token their pasteboard carries.
std::map<quint64, std::weak_ptr<Object>>& payloads()
{
    // A function-local static created on first use; entries hold weak references, so a payload
    // whose object is gone reads back as null.
    static std::map<quint64, std::weak_ptr<Object>> table;
    return table;
}

quint64 nextPayloadToken()
{
    static quint64 token = 0;
    return ++token;
}

bool isReadableLocalFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    return info.exists() && info.isReadable();
}

} // namespace

Pasteboard::Pasteboard() : Pasteboard(Kind::Private) {}

Pasteboard::Pasteboard(Kind kind) : m_kind(kind)
{
    // Only a private board owns its data from the start; the clipboard kind makes a copy on its
    // first write.
    if (kind == Kind::Private)
        m_data = std::make_unique<QMimeData>();
}

Pasteboard::Pasteboard(const QMimeData* data) : m_kind(Kind::Drop), m_drop(data) {}

Pasteboard::~Pasteboard() = default;

Pasteboard& Pasteboard::general()
{
    // Allocated once and never deleted, so the returned reference stays valid until the process
    // ends.
    static Pasteboard* board = new Pasteboard(Kind::Clipboard);
    return *board;
}

Pasteboard& Pasteboard::dragging()
{
    static Pasteboard* board = new Pasteboard(Kind::Private);
    return *board;
}

QString Pasteboard::mimeTypeForType(const QString& type)
{
    if (type == PasteboardTypeString)
        return QStringLiteral("text/plain");
    if (type == PasteboardTypeFileURL || type == FilenamesPboardType)
        return QStringLiteral("text/uri-list");
    if (type == PasteboardTypeTIFF)
        return QStringLiteral("image/tiff");
    if (type == PasteboardTypePNG)
        return QStringLiteral("image/png");
    return kCustomPrefix + type;
}

QString Pasteboard::typeForMimeType(const QString& mime)
{
    if (mime == QStringLiteral("text/plain"))
        return PasteboardTypeString;
    if (mime == QStringLiteral("text/uri-list"))
        return PasteboardTypeFileURL;
    if (mime == QStringLiteral("image/tiff"))
        return PasteboardTypeTIFF;
    if (mime == QStringLiteral("image/png"))
        return PasteboardTypePNG;
    // Either prefix yields the bare type name: the custom prefix followed by "Foo" gives "Foo".
    // Other MIME types give an empty string.
    if (mime.startsWith(kCustomPrefix))
        return mime.mid(kCustomPrefix.size());
    if (mime.startsWith(kPayloadPrefix))
        return mime.mid(kPayloadPrefix.size());
    return {};
}

const QMimeData* Pasteboard::mimeData() const
{
    switch (m_kind) {
    case Kind::Clipboard: return QApplication::clipboard()->mimeData();
    case Kind::Drop: return m_drop;
    default: return m_data.get();
    }
}

std::unique_ptr<QMimeData> Pasteboard::copyMimeData() const
{
    auto copy = std::make_unique<QMimeData>();
    if (const QMimeData* data = mimeData())
        for (const QString& format : data->formats())
            copy->setData(format, data->data(format));
    return copy;
}

QMimeData* Pasteboard::writable()
{
    // The copy starts from the clipboard's current formats, so a write adds to them instead of
    // replacing them; commit releases it, and the next write copies again.
    if (m_kind == Kind::Clipboard && !m_data)
        m_data = copyMimeData(); // edits collect here until committed to the clipboard
    return m_kind == Kind::Drop ? nullptr : m_data.get();
}

void Pasteboard::commit()
{
    ++m_changeCount;
    if (m_kind == Kind::Clipboard && m_data)
        QApplication::clipboard()->setMimeData(m_data.release()); // the clipboard takes it
}

long Pasteboard::clearContents()
{
    if (m_kind == Kind::Drop)
        return m_changeCount;
    // The clipboard gets a fresh empty set, which commit hands over. A private board's own data is
    // emptied in place.
    if (m_kind == Kind::Clipboard)
        m_data = std::make_unique<QMimeData>();
    else
        m_data->clear();
    commit();
    return m_changeCount;
}

QStringList Pasteboard::types() const
{
    QStringList list;
    const QMimeData* data = mimeData();
    if (!data)
        return list;
    for (const QString& mime : data->formats()) {
        // Unmapped MIME types give an empty type and are skipped. For formats text/plain then
        // text/uri-list, the list is the string type, the file URL type, then the legacy list.
        const QString type = typeForMimeType(mime);
        if (!type.isEmpty() && !list.contains(type))
            list << type;
        if (type == PasteboardTypeFileURL && !list.contains(FilenamesPboardType))
            list << FilenamesPboardType;
    }
    return list;
}

QStringList Pasteboard::acceptableTypes() const
{
    QStringList list = types();
    // The file types stay only when at least one URL names a readable local file.
    if (readFileURLs().isEmpty()) {
        list.removeAll(PasteboardTypeFileURL);
        list.removeAll(FilenamesPboardType);
    }
    if (const QMimeData* data = mimeData())
        for (const QString& mime : data->formats())
            if (mime.startsWith(kPayloadPrefix) && !payloadForType(mime.mid(kPayloadPrefix.size())))
                list.removeAll(mime.mid(kPayloadPrefix.size()));
    return list;
}

QString Pasteboard::availableTypeFromArray(const QStringList& wanted) const
{
    const QStringList offered = types();
    // Order follows the caller's list, not the board's, so the caller's first offered preference
    // wins.
    for (const QString& type : wanted)
        if (offered.contains(type))
            return type;
    return {};
}

bool Pasteboard::setString(const QString& text, const QString& type)
{
    return setData(text.toUtf8(), type);
}

QString Pasteboard::stringForType(const QString& type) const
{
    const QByteArray data = dataForType(type);
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

bool Pasteboard::setData(const QByteArray& data, const QString& type)
{
    QMimeData* target = writable();
    // Fails on a drop, whose writable() is null, and on an empty type name.
    if (!target || type.isEmpty())
        return false;
    target->setData(mimeTypeForType(type), data);
    commit();
    return true;
}

QByteArray Pasteboard::dataForType(const QString& type) const
{
    const QMimeData* data = mimeData();
    const QString mime = mimeTypeForType(type);
    if (!data || !data->hasFormat(mime))
        return {};
    return data->data(mime);
}

bool Pasteboard::writeFileURLs(const QList<QUrl>& urls)
{
    QMimeData* target = writable();
    if (!target)
        return false;
    target->setUrls(urls);
    commit();
    return true;
}

QList<QUrl> Pasteboard::readFileURLs() const
{
    QList<QUrl> files;
    if (const QMimeData* data = mimeData(); data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (isReadableLocalFile(url))
                files << url;
    return files;
}

bool Pasteboard::setPayload(const ObjectRef& object, const QString& type)
{
    QMimeData* target = writable();
    if (!target || !object)
        return false;
    const quint64 token = nextPayloadToken();
    payloads()[token] = object;
    // The stored text is "pid:token"; process 4312 with token 7 gives "4312:7".
    const QString text = QStringLiteral("%1:%2").arg(QCoreApplication::applicationPid()).arg(token);
    target->setData(kPayloadPrefix + type, text.toLatin1());
    commit();
    return true;
}

ObjectRef Pasteboard::payloadForType(const QString& type) const
{
    const QMimeData* data = mimeData();
    if (!data || !data->hasFormat(kPayloadPrefix + type))
        return nullptr;
    const QList<QByteArray> parts = data->data(kPayloadPrefix + type).split(':');
    bool pidOk = false, tokenOk = false;
    // There must be exactly two parts and both must parse as numbers; otherwise a flag stays false
    // and null is returned.
    const qint64 pid = parts.size() == 2 ? parts[0].toLongLong(&pidOk) : 0;
    const quint64 token = parts.size() == 2 ? parts[1].toULongLong(&tokenOk) : 0;
    if (!pidOk || !tokenOk || pid != QCoreApplication::applicationPid())
        return nullptr; // made by another process: its object is not ours to use
    const auto found = payloads().find(token);
    // lock() gives null once the object has been destroyed.
    return found == payloads().end() ? nullptr : found->second.lock();
}

} // namespace platform

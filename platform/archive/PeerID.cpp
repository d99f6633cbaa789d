/*
 * Archives a PeerID as a keyed object holding its display name and identifier, and reads one back.
 * registerCoding registers the class's decoder once per process, and archivedData and
 * fromArchivedData both call it before touching an archive, so the class is known whichever runs
 * first. Reading accepts only this class at the archive's root key and turns any raised Exception
 * into null.
 */
#include "platform/archive/PeerID.h"

#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

namespace platform {
namespace {
const QString kDisplayNameKey = QStringLiteral("displayName");
const QString kIdentifierKey = QStringLiteral("identifier");
} // namespace

PeerID::PeerID(QString displayName, QUuid identifier) : m_displayName(std::move(displayName)), m_identifier(identifier) {}

void PeerID::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeObject(m_displayName, kDisplayNameKey);
    coder.encodeObject(m_identifier, kIdentifierKey);
}

void PeerID::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerCodingClass<PeerID>(ClassName, ArchiveClass::Object, [](KeyedUnarchiver& coder) -> std::shared_ptr<PeerID> {
            const QString name = coder.decodeObjectOfClass(ArchiveClass::String, kDisplayNameKey).toString();
            const QUuid identifier = coder.decodeObjectOfClass(ArchiveClass::Uuid, kIdentifierKey).toUuid();
            // A missing key decodes as nil, giving an empty name or a null uuid, so an archive
            // lacking either value yields no PeerID.
            if (name.isEmpty() || identifier.isNull())
                return nullptr;
            return std::make_shared<PeerID>(name, identifier);
        });
    });
}

QByteArray PeerID::archivedData() const
{
    registerCoding();
    // The archived value owns its own copy of this identity, held by shared pointer.
    return KeyedArchiver::archivedData(CodedValue(std::make_shared<PeerID>(*this)));
}

std::shared_ptr<PeerID> PeerID::fromArchivedData(const QByteArray& data)
{
    // Empty data returns null at once, without registering or unarchiving.
    if (data.isEmpty())
        return nullptr;
    registerCoding();
    try {
        // Only ClassName is allowed, under the default "root" key; a damaged archive or another
        // class raises, and the catch below maps that to null.
        return KeyedUnarchiver::unarchivedObjectOfClasses({ClassName}, data).objectAs<PeerID>();
    } catch (const Exception&) {
        return nullptr;
    }
}

} // namespace platform

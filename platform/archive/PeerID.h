#pragma once

#include "platform/archive/Coding.h"

#include <QUuid>

namespace platform {

// This computer's identity on the phone-sync link: a display name and a unique
// identifier that stays the same while the identity is kept.
class PeerID : public Coding {
public:
    explicit PeerID(QString displayName, QUuid identifier = QUuid::createUuid());

    const QString& displayName() const { return m_displayName; }
    const QUuid& identifier() const { return m_identifier; }
    bool operator==(const PeerID& other) const { return m_identifier == other.m_identifier && m_displayName == other.m_displayName; }
    // By full display name: of two devices that find each other, the first one invites.
    bool operator<(const PeerID& other) const { return m_displayName < other.m_displayName; }

    static inline const QString ClassName = QStringLiteral("MCPeerID");
    QString codingClassName() const override { return ClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static void registerCoding();

    // The identity alone in an archive, and back; damaged data gives null.
    QByteArray archivedData() const;
    static std::shared_ptr<PeerID> fromArchivedData(const QByteArray& data);

private:
    QString m_displayName;
    QUuid m_identifier;
};

} // namespace platform

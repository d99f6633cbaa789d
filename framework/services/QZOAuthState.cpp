/*
 * Makes a fresh login state and compares a returned one against it, touching every byte so the
 * time taken does not show where a mismatch begins.
 */
#include "framework/services/QZOAuthState.h"

#include <QRandomGenerator>

namespace QZOAuthState {

QString makeState()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Four 32-bit draws fill all 16 bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool statesMatch(const QString& expected, const QString& received)
{
    const QByteArray a = expected.toUtf8();
    const QByteArray b = received.toUtf8();
    // An empty expected state never matches, not even an empty reply.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace QZOAuthState

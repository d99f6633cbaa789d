#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// A SHA-256 digest built in steps, as 64 lower-case hexadecimal digits. One thread at a time.
class QZSHA256HashValue {
public:
    QZSHA256HashValue();

    // Ignored after finish().
    void hashBytes(const void* bytes, qsizetype length);
    // Completes the digest once; later calls do nothing.
    void finish();
    // The hexadecimal digest; null before finish().
    const QString& hash() const { return m_hash; }

    static QString hashFromData(const QByteArray& data);

private:
    QCryptographicHash m_digest;
    QString m_hash;
};

#include "framework/common/QZSHA256HashValue.h"

QZSHA256HashValue::QZSHA256HashValue()
    : m_digest(QCryptographicHash::Sha256)
{
}

void QZSHA256HashValue::hashBytes(const void* bytes, qsizetype length)
{
    if (!m_hash.isNull() || length <= 0)
        return;
    m_digest.addData(QByteArrayView(static_cast<const char*>(bytes), length));
}

void QZSHA256HashValue::finish()
{
    if (m_hash.isNull())
        m_hash = QString::fromLatin1(m_digest.result().toHex());
}

QString QZSHA256HashValue::hashFromData(const QByteArray& data)
{
    QZSHA256HashValue value;
    value.hashBytes(data.constData(), data.size());
    value.finish();
    return value.hash();
}

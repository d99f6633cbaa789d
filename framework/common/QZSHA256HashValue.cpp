/*
 * Computes SHA-256 through the OpenSSL EVP interface. Short inputs are gathered in the inline
 * 4096-byte block and passed on in one update. finish flushes the block, finalises the digest and
 * stores it as hexadecimal text. After that, m_hash is no longer null, so hashBytes and finish
 * return at once.
 */
#include "framework/common/QZSHA256HashValue.h"

#include <openssl/evp.h>

#include <cstring>

void QZSHA256HashValue::ContextFree::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

QZSHA256HashValue::QZSHA256HashValue() : m_context(EVP_MD_CTX_new())
{
    // A failed allocation or initialisation throws, so every constructed object has a ready
    // context.
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

QZSHA256HashValue::~QZSHA256HashValue() = default;

void QZSHA256HashValue::hashBytes(const void* bytes, qsizetype length)
{
    if (!m_hash.isNull() || length <= 0)
        return;
    // Buffered bytes go out first whenever the new bytes would not fit, which keeps the input
    // order. Example: with 4000 bytes buffered and 200 arriving, the 4000 are hashed and the 200
    // are then buffered.
    if (m_pendingSize + size_t(length) > sizeof m_pending)
        flush();
    // Inputs at least a block long bypass the buffer. By this point any buffered bytes have
    // already been flushed, because any buffered bytes plus a block-sized input exceed the block.
    if (size_t(length) >= sizeof m_pending) {
        EVP_DigestUpdate(m_context.get(), bytes, size_t(length));
        return;
    }
    std::memcpy(m_pending + m_pendingSize, bytes, size_t(length));
    m_pendingSize += size_t(length);
}

void QZSHA256HashValue::flush()
{
    if (m_pendingSize)
        EVP_DigestUpdate(m_context.get(), m_pending, m_pendingSize);
    m_pendingSize = 0;
}

void QZSHA256HashValue::finish()
{
    if (!m_hash.isNull())
        return;
    flush();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), digest, &length);
    // QByteArray::toHex writes lower-case digits, two per byte, so a 32-byte digest gives 64
    // characters.
    m_hash = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString QZSHA256HashValue::hashFromData(const QByteArray& data)
{
    QZSHA256HashValue value;
    value.hashBytes(data.constData(), data.size());
    value.finish();
    return value.hash();
}

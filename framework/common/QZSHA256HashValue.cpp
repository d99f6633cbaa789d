#include "framework/common/QZSHA256HashValue.h"

#include <openssl/evp.h>

namespace {

constexpr size_t kPendingSize = 64 * 1024;

} // namespace

void QZSHA256HashValue::ContextFree::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

QZSHA256HashValue::QZSHA256HashValue() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

QZSHA256HashValue::~QZSHA256HashValue() = default;

void QZSHA256HashValue::hashBytes(const void* bytes, qsizetype length)
{
    if (!m_hash.isNull() || length <= 0)
        return;
    if (m_pending.size() + size_t(length) > kPendingSize)
        flush();
    if (size_t(length) >= kPendingSize) {
        EVP_DigestUpdate(m_context.get(), bytes, size_t(length));
        return;
    }
    if (m_pending.capacity() < kPendingSize)
        m_pending.reserve(kPendingSize);
    m_pending.append(static_cast<const char*>(bytes), size_t(length));
}

void QZSHA256HashValue::flush()
{
    if (!m_pending.empty())
        EVP_DigestUpdate(m_context.get(), m_pending.data(), m_pending.size());
    m_pending.clear();
}

void QZSHA256HashValue::finish()
{
    if (!m_hash.isNull())
        return;
    flush();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), digest, &length);
    m_hash = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    m_pending = std::string();
}

QString QZSHA256HashValue::hashFromData(const QByteArray& data)
{
    QZSHA256HashValue value;
    value.hashBytes(data.constData(), data.size());
    value.finish();
    return value.hash();
}

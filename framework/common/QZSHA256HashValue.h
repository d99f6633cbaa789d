#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct evp_md_ctx_st;

// A SHA-256 digest built in steps, as 64 lower-case hexadecimal digits. One thread at a time.
// Small steps are gathered and hashed in large blocks (libcrypto), so hashing many short texts
// one by one costs little more than hashing them as one.
class QZSHA256HashValue {
public:
    QZSHA256HashValue();
    ~QZSHA256HashValue();

    // Ignored after finish().
    void hashBytes(const void* bytes, qsizetype length);
    // Completes the digest once; later calls do nothing.
    void finish();
    // The hexadecimal digest; null before finish().
    const QString& hash() const { return m_hash; }

    static QString hashFromData(const QByteArray& data);

private:
    void flush();

    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
    // Held inline: a heap block allocated and freed per digest can make the allocator hand
    // memory back to the system that the next import faults in again.
    char m_pending[4096];
    size_t m_pendingSize = 0;
    QString m_hash;
};

// Import hashes: a later import recognises a recording that is already in the
// document by the digest of its points' hashable texts, and skips files whose
// digests the activity remembers.
#include "src/core/model/Activity.h"

#include "framework/common/DateParsing.h"
#include "framework/common/QZSHA256HashValue.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"

std::optional<QString> Activity::importHashFromTrack() const
{
    const TrackRef loaded = track();
    if (!loaded)
        return std::nullopt;
    // The texts follow each other with no separator: stored hashes depend on this form. They are
    // written into one block and hashed a block at a time.
    QZSHA256HashValue digest;
    bool contributed = false;
    constexpr size_t kBlockSize = 16 * 1024;
    static_assert(kBlockSize >= 2 * TrackPoint::kMaxHashableTextSize);
    char block[kBlockSize];
    char* out = block;
    for (const TrackPoint& point : *loaded) {
        if (size_t(block + kBlockSize - out) < TrackPoint::kMaxHashableTextSize) {
            digest.hashBytes(block, out - block);
            out = block;
        }
        char* end = point.writeHashableText(out);
        contributed = contributed || end != out;
        out = end;
    }
    digest.hashBytes(block, out - block);
    if (!contributed)
        return std::nullopt;
    digest.finish();
    return digest.hash();
}

std::optional<QString> Activity::importHashFromDate() const
{
    if (!m_date)
        return std::nullopt;
    return QZSHA256HashValue::hashFromData(GPSTimeStamp(*m_date).toUtf8());
}

void Activity::makeImportHash()
{
    if (m_importHash)
        return;
    // No fallback: an activity with points whose track is not loaded must not get a date hash.
    const std::optional<QString> hash = m_numberOfTrackPoints > 0 ? importHashFromTrack() : importHashFromDate();
    if (!hash) {
        platform::logLine(platform::stringWithFormat(QStringLiteral("No import hash generated for this activity: %@"),
                                                     m_date ? QVariant::fromValue(*m_date) : QVariant()));
        return;
    }
    setImportHash(hash);
}

void Activity::addImportFileHash(const std::optional<QByteArray>& hash)
{
    if (!hash)
        return;
    QSet<QByteArray> hashes = m_importFileHashes.value_or(QSet<QByteArray>());
    hashes.insert(*hash);
    setImportFileHashes(std::move(hashes));
}

void Activity::addImportFileHashes(const QList<QByteArray>& hashes)
{
    for (const QByteArray& hash : hashes)
        addImportFileHash(hash);
}

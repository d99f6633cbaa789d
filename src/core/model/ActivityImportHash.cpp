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
    // The texts follow each other with no separator: stored hashes depend on this form.
    QZSHA256HashValue digest;
    bool contributed = false;
    std::string text;
    for (const TrackPoint& point : *loaded) {
        text.clear();
        if (!point.appendHashableString(text))
            continue;
        digest.hashBytes(text.data(), qsizetype(text.size()));
        contributed = true;
    }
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

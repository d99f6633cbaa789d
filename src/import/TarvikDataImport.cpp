/*
 * Imports activity files into a data set. A file's bytes are first checked by the refusal reader,
 * then digested with SHA-512 so that a file already imported is skipped, then offered to each
 * raw-bytes reader and finally to the line readers on its decoded text. Every reader try runs
 * between a checkpoint and a rollback, so a reader that answers no leaves the activities, the
 * athlete log and the stored and kept properties as they were. Readers build an activity point by
 * point through the assembly methods, which grow the current import activity and add it to the
 * data set once it is finished and not a duplicate. Separate reading states made by
 * makeReadingState share the readers, options and known digests, and takeReadingState merges what
 * they read back into this import.
 */
#include "src/import/TarvikDataImport.h"

#include "framework/common/DataCompression.h"
#include "platform/core/IndexSet.h"
#include "platform/core/HugePages.h"
#include "platform/core/Log.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/WeatherData.h"
#include "src/import/ImportFileBytes.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <future>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace {

// The decoded text of line-oriented data, and whether a reading uses it now.
struct LineTextBuffer {
    // Reused between files: decodeLineText resizes it in place, so a string that already has the
    // room keeps its memory.
    QString text;
    // Views of `text`, emptied after each file; the room for a large file's million lines stays.
    QStringList lines;
    // Set while a reading holds the buffer, so that a nested reading on the same thread takes a
    // buffer of its own and does not overwrite text whose views are still in use.
    bool inUse = false;
};

// From this size on a file's digest is worth a thread of its own (about 1.5 ms of SHA-512).
constexpr qsizetype kConcurrentDigestSize = 1024 * 1024;

// Only a finite number counts: a missing, null or non-numeric value, infinity or NaN all give
// nothing.
std::optional<double> number(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok && std::isfinite(result) ? std::optional(result) : std::nullopt;
}

// The fallback key is read only when the first key is absent. A first key that is present with a
// bad value gives nothing, even when the fallback key holds a number.
std::optional<double> numberEither(const QVariantMap& info, const QString& key, const QString& fallbackKey)
{
    return info.contains(key) ? number(info, key) : number(info, fallbackKey);
}

// Only a value stored as a string counts; a number is not turned into text.
std::optional<QString> text(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
}

// Unlike number(), this one lets infinite and NaN results through; only a value that cannot be
// converted gives nothing.
std::optional<double> variantDouble(const QVariant& value)
{
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? std::optional(result) : std::nullopt;
}

} // namespace

// Delegates to the main constructor with the application's built-in readers.
TarvikDataImport::TarvikDataImport() : TarvikDataImport(ImportReaders::builtIn()) {}

TarvikDataImport::TarvikDataImport(ImportReaders readers, platform::Ref<TarvikActivityTypes> activityTypes)
    : m_data(TarvikData::makeForImport(std::move(activityTypes))), m_readers(std::move(readers))
{
}

// The ForReading tag picks a data set made for reading instead of one made for import; the readers
// are copied from the caller.
TarvikDataImport::TarvikDataImport(ForReading, const ImportReaders& readers,
                                   platform::Ref<TarvikActivityTypes> activityTypes)
    : m_data(TarvikData::makeForReading(std::move(activityTypes))), m_readers(readers)
{
}

std::unique_ptr<TarvikDataImport>
TarvikDataImport::makeReadingState(platform::Ref<TarvikActivityTypes> activityTypes) const
{
    // The state shares this import's activity types unless others are passed in.
    std::unique_ptr<TarvikDataImport> state(
        new TarvikDataImport(ForReading{}, m_readers, activityTypes ? std::move(activityTypes) : this->activityTypes()));
    // A state always gets a time-zone name: this import's own, or else the system zone's id. As a
    // result, every activity that makeActivity builds there carries a zone.
    state->m_newActivityTimeZoneName =
        m_newActivityTimeZoneName ? *m_newActivityTimeZoneName : QString::fromUtf8(QTimeZone::systemTimeZoneId());
    state->m_options = m_options;
    // With the known digests copied, the state skips files that were already imported, just as
    // this import would.
    state->m_existingFileHashes = m_existingFileHashes;
    return state;
}

void TarvikDataImport::takeReadingState(TarvikDataImport& state, ActivityDuplicateIndex* index)
{
    // Each of the state's activities is added unless a match already exists. The match is looked
    // up in the index when one is given, and otherwise in this data set. An added activity also
    // goes into the index, so a duplicate coming from a later state is caught as well.
    for (const TarvikData::ActivityRef& activity : state.m_data->activities()) {
        const bool known = index ? bool(index->existingActivityMatchingActivity(*activity, false))
                                 : bool(m_data->existingActivityMatchingActivity(*activity, false));
        if (known)
            continue;
        m_data->addActivity(activity);
        if (index)
            index->append(activity);
    }
    // Athlete-log items that the state's files gave (weight files, service weight records).
    TarvikAthlete* athlete = m_data->athlete();
    const TarvikAthlete* stateAthlete = state.m_data->athlete();
    // Weight records are appended in the state's order, and only when both data sets have an
    // athlete.
    if (athlete && stateAthlete)
        for (qsizetype index = 0; index < stateAthlete->countOfWeightHistory(); ++index)
            athlete->appendToWeightHistory(stateAthlete->objectInWeightHistoryAtIndex(index));
    m_result.addResult(state.m_result);
    // The digest and the last activity are taken only when the state has them, so merging a state
    // that read nothing leaves this import's values in place.
    if (state.m_currentImportFileHash)
        m_currentImportFileHash = state.m_currentImportFileHash;
    if (state.m_lastImportActivity)
        m_lastImportActivity = state.m_lastImportActivity;
}

void TarvikDataImport::resetReadingState()
{
    // Empties the state so it can read the next batch. Activities and weight history are removed
    // without undo, and all per-file state is cleared, while the readers, options, zone name and
    // known digests stay.
    if (const qsizetype count = m_data->countOfActivities())
        m_data->removeActivitiesWithIndexesNotUndoable(platform::IndexSet::range(0, count));
    if (TarvikAthlete* athlete = m_data->athlete())
        while (athlete->countOfWeightHistory() > 0)
            athlete->removeObjectFromWeightHistoryAtIndex(athlete->countOfWeightHistory() - 1);
    m_result = TarvikImportResult();
    m_stored = StoredProperties();
    m_kept = KeptProperties();
    m_currentImportFileHash.reset();
    m_lastImportActivity.reset();
    m_currentImportActivity.reset();
    m_currentTrackHold = {};
    importCounter = 0;
    firstPointIsSplit = false;
}

// ---- dispatch ----

bool TarvikDataImport::importFromObject(const QVariant& object)
{
    // A map goes to the dictionary reader inside an attempt, so a refusal rolls back. A string is
    // taken as a local path, and a URL is read only when it is local; any other value gives false.
    if (object.typeId() == QMetaType::QVariantMap)
        return m_readers.jsonDictionary &&
               attempt([&] { return m_readers.jsonDictionary(*this, object.toMap()); });
    if (object.typeId() == QMetaType::QString)
        return importFromURL(QUrl::fromLocalFile(object.toString()));
    if (object.typeId() == QMetaType::QUrl && object.toUrl().isLocalFile())
        return importFromURL(object.toUrl());
    return false;
}

bool TarvikDataImport::importFromURL(const QUrl& url)
{
    // The size limit stops an oversized file before it is mapped or read, so it costs neither
    // memory nor a digest.
    const ImportFileBytes file(url.toLocalFile(), kMaximumFileSize);
    if (!file.isReadable()) {
        if (file.isTooLarge())
            platform::logLine(QStringLiteral("The file %1 is too large to import: %2 bytes, at most %3")
                                  .arg(url.toLocalFile())
                                  .arg(file.fileSize())
                                  .arg(kMaximumFileSize));
        // A file that cannot be opened, is too large or failed to read counts as an open error,
        // and no reader sees it.
        addOpenError(url);
        return false;
    }
    if (m_readers.refusal) {
        // The refusal runs before the digest, so a refused file is not remembered and is refused
        // again on its next import.
        if (const std::optional<QString> reason = m_readers.refusal(file.bytes())) {
            platform::logLine(QStringLiteral("The file %1 cannot be read: %2").arg(url.toLocalFile(), *reason));
            addOpenError(url);
            return false;
        }
    }
    const Checkpoint beforeFile = checkpoint();
    // The digest is saved here because acceptFileDigest replaces m_currentImportFileHash before
    // the readers run. Restoring it lets the file be read again later.
    const std::optional<QByteArray> hashBeforeFile = m_currentImportFileHash;
    // Nothing of a file that did not read whole is kept, and its digest is not remembered, so
    // that it is read again next time.
    const auto dropFile = [&](const QString& why) {
        rollBack(beforeFile);
        m_prepared.reset();
        m_preparedFor = nullptr;
        m_currentImportFileHash = hashBeforeFile;
        platform::logLine(QStringLiteral("The file %1 %2").arg(url.toLocalFile(), why));
        addOpenError(url);
        return false;
    };
    bool taken = false;
    try {
        // An exception thrown by the preparer or by any reader drops everything the file added and
        // reports an open error.
        taken = importFileData(file.bytes(), url);
    } catch (const std::exception& error) {
        return dropFile(QStringLiteral("could not be read: %1").arg(QString::fromUtf8(error.what())));
    }
    // A file cut shorter while it was read gave zeros for its lost end.
    if (file.wasTruncated())
        return dropFile(QStringLiteral("changed while it was read"));
    return taken;
}

void TarvikDataImport::addOpenError(const QUrl& url)
{
    // Both the file's URL and the overall flag record the error.
    m_result.addOpenErrorURL(url);
    m_result.fileOpenErrors = true;
}

bool TarvikDataImport::importFileData(const QByteArray& contents, const QUrl& url)
{
    // A large file's digest is computed on another thread while the readers prepare (parse);
    // nothing is changed before the digest says the file is new.
    QByteArray digest;
    // Example: a 2 MiB file with a preparer set gets its digest on an async thread while the
    // preparer parses. A file under 1 MiB, or one with no preparer, is digested on this thread
    // first.
    if (contents.size() >= kConcurrentDigestSize && m_readers.prepare) {
        std::future<QByteArray> pending = std::async(std::launch::async, [&contents] { return fileDigest(contents); });
        std::shared_ptr<void> prepared;
        try {
            prepared = m_readers.prepare(contents);
        } catch (...) {
            pending.wait();
            throw;
        }
        digest = pending.get();
        // The preparation is keyed by the address of the bytes, so takePreparedData hands it only
        // to a reader given these same bytes.
        m_preparedFor = contents.constData();
        m_prepared = std::move(prepared);
    } else {
        digest = fileDigest(contents);
    }
    // A digest already known stops the file here: nothing is changed, the preparation is discarded
    // and the file counts as a matching hash.
    if (!acceptFileDigest(std::move(digest))) {
        m_prepared.reset();
        m_result.increaseNumberOfMatchingFileHashesBy(1);
        return false;
    }
    const bool taken = importFromData(contents, url);
    // Cleared after the readers, so a preparation no reader took does not carry over to the next
    // file.
    m_prepared.reset();
    m_preparedFor = nullptr;
    if (taken)
        return true;
    // No reader took a new file's bytes: its URL is noted as being in an unknown format.
    m_result.addUnknownFormatURL(url);
    m_result.dataInUnknownFormat = true;
    return false;
}

// The digest is always SHA-512 and SHA512_DIGEST_LENGTH bytes long. When the fetch failed or
// EVP_Digest reports an error, the one-shot SHA512 call computes the same digest instead.
QByteArray TarvikDataImport::fileDigest(const QByteArray& data)
{
    // libcrypto's SHA-512 runs about four times as fast as Qt's; the digest is the same. Its
    // one-shot call looks the digest up on every call under a lock of libcrypto's, which the
    // readers of a parallel run would queue for: the digest is looked up once.
    static EVP_MD* const sha512 = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    // Left uninitialized because either digest call fills every byte.
    QByteArray digest(SHA512_DIGEST_LENGTH, Qt::Uninitialized);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    auto* out = reinterpret_cast<unsigned char*>(digest.data());
    if (!sha512 || EVP_Digest(bytes, size_t(data.size()), out, nullptr, sha512, nullptr) != 1)
        SHA512(bytes, size_t(data.size()), out);
    return digest;
}

// Hands the preparation over at most once, and only to a reader whose bytes start at the address
// it was made for; any other call gets null. The reader then owns the result.
std::shared_ptr<void> TarvikDataImport::takePreparedData(const QByteArray& data)
{
    if (!m_prepared || data.constData() != m_preparedFor)
        return nullptr;
    m_preparedFor = nullptr;
    return std::move(m_prepared);
}

// For readers that digest data of their own. A new digest also becomes the current file hash.
bool TarvikDataImport::isUniqueFileData(const QByteArray& data)
{
    return acceptFileDigest(fileDigest(data));
}

// A known digest gives false and leaves the current hash alone. A new one becomes the hash stamped
// on every activity created from then on.
bool TarvikDataImport::acceptFileDigest(QByteArray digest)
{
    if (m_existingFileHashes && m_existingFileHashes->contains(digest))
        return false;
    m_currentImportFileHash = std::move(digest);
    return true;
}

// Keeps what read() added only when it answers yes. On no, everything since the checkpoint is
// rolled back, so the next reader starts from the same state. An exception skips the rollback and
// propagates to the caller.
template <typename Read> bool TarvikDataImport::attempt(Read&& read)
{
    const Checkpoint point = checkpoint();
    if (read())
        return true;
    rollBack(point);
    return false;
}

bool TarvikDataImport::importFromData(const QByteArray& data)
{
    return importFromData(data, std::nullopt);
}

bool TarvikDataImport::importFromData(const QByteArray& data, const std::optional<QUrl>& fileURL)
{
    // Tried in the order fit, xml, json: the first to take the data wins, and empty slots are
    // skipped.
    for (const ImportReaders::DataReader& reader : m_readers.dataReaders())
        if (reader && attempt([&] { return reader(*this, data); }))
            return true;
    // The file's address dates the CSV tracks whose rows hold only elapsed times.
    if (importLineOrientedData(data, fileURL))
        return true;
    // Set again here so that a call without a file, which does not pass through importFileData,
    // also records the unknown format.
    m_result.dataInUnknownFormat = true;
    return false;
}

bool TarvikDataImport::decodeLineText(const QByteArray& data, QString& text)
{
    // Empty data is never line text.
    if (data.isEmpty())
        return false;
    // Written in place: a string that already has the room keeps its memory.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // requiredSpace is an upper bound on the UTF-16 length. The string is sized to it and then cut
    // to what was actually written.
    text.resize(utf8.requiredSpace(data.size()));
    // The advice covers the whole capacity, which for a large file is the bulk of the memory the
    // lines point into.
    platform::adviseHugePages(text.constData(), size_t(text.capacity()) * sizeof(QChar));
    const QChar* end = utf8.appendToBuffer(text.data(), data);
    if (!utf8.hasError()) {
        text.resize(end - text.constData());
        return true;
    }
    // On a UTF-8 error the bytes are read as 7-bit ASCII instead, one character per byte, and any
    // byte above 0x7f makes the whole text undecodable.
    text.resize(data.size());
    QChar* out = text.data();
    for (qsizetype index = 0; index < data.size(); ++index) {
        const auto byte = static_cast<unsigned char>(data[index]);
        if (byte > 0x7f)
            return false;
        out[index] = QChar(byte);
    }
    return true;
}

std::optional<QString> TarvikDataImport::decodedLineText(const QByteArray& data)
{
    QString text;
    // A fresh string on each call: no room is reused here.
    return decodeLineText(data, text) ? std::optional(text) : std::nullopt;
}

namespace {

bool isLineBreak(char16_t c)
{
    // LF, VT, FF, CR, NEL, LS and PS each count as one break. As a result, a CR LF pair gives two
    // breaks with an empty line between them.
    return (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The first character from `at` that may be a line break: four characters are tested at once,
// and a group passes only when all of them lie in 0x0e..0x7f, where no line break is. Text lines
// are mostly such characters, so a per-character test for each would cost more than the rest.
const char16_t* nextPossibleLineBreak(const char16_t* at, const char16_t* end)
{
    // The first mask catches a lane that has any bit at 0x80 or above; the second and third
    // together catch a lane below 0x0e. Example: four 'A's (0x41) give 0x41 minus 0x0e, which is
    // 0x33 with no sign bit, so the group is skipped. A lane holding LF (0x0a) borrows and sets
    // its sign, so the scan stops there.
    constexpr quint64 kHighOrNonASCII = 0xff80ff80ff80ff80ULL;
    constexpr quint64 kBelowLowest = 0x000e000e000e000eULL;
    constexpr quint64 kLaneSigns = 0x8000800080008000ULL;
    // Fewer than four characters left are returned unskipped, so the caller tests the tail one by
    // one.
    while (end - at >= 4) {
        quint64 group;
        std::memcpy(&group, at, sizeof group);
        // With no lane at 0x80 or above, subtracting borrows into a lane's sign exactly when a
        // lane is below 0x0e (a borrow may also mark the next lane, which only ends the skip).
        if ((group & kHighOrNonASCII) | ((group - kBelowLowest) & kLaneSigns))
            break;
        at += 4;
    }
    return at;
}

// The line breaks of the text from `at` on, one call of `found` with the position of each.
template <typename Found> void forEachLineBreak(const char16_t* begin, const char16_t* end, Found&& found)
{
    // A candidate the fast scan stops at is checked exactly. A false one, such as a tab (0x09) or
    // any character above 0x7f, is passed over by resuming the scan just after it.
    for (const char16_t* at = nextPossibleLineBreak(begin, end); at < end;) {
        if (isLineBreak(*at))
            found(at - begin);
        at = nextPossibleLineBreak(at + 1, end);
    }
}

} // namespace

QStringList TarvikDataImport::splitLineText(const QString& text, bool asViews)
{
    QStringList lines;
    splitLineText(text, asViews, lines);
    return lines;
}

// Makes two passes: the first counts the breaks so the list is reserved once, and the second
// appends the lines. With asViews the lines share the text's memory and stay valid only while the
// text lives unchanged; without it, each line is a copy.
void TarvikDataImport::splitLineText(const QString& text, bool asViews, QStringList& lines)
{
    const QChar* characters = text.constData();
    const auto* begin = reinterpret_cast<const char16_t*>(characters);
    const auto* end = begin + text.size();
    const auto line = [&](qsizetype start, qsizetype end) {
        return asViews ? QString::fromRawData(characters + start, end - start)
                       : QString(characters + start, end - start);
    };
    // n breaks give n+1 lines. A text that ends with a break therefore gets a final empty line,
    // and an empty text gives a single empty line.
    qsizetype count = 1;
    forEachLineBreak(begin, end, [&count](qsizetype) { ++count; });
    lines.clear();
    lines.reserve(count);
    platform::adviseHugePages(lines.constData(), size_t(lines.capacity()) * sizeof(QString));
    qsizetype start = 0;
    forEachLineBreak(begin, end, [&](qsizetype index) {
        lines.append(line(start, index));
        // The next line starts just past the break, which is always a single UTF-16 unit.
        start = index + 1;
    });
    lines.append(line(start, text.size()));
}

QStringList TarvikDataImport::linesFromData(const QByteArray& data)
{
    const std::optional<QString> text = decodedLineText(data);
    // Copies, not views, because the decoded text dies with this call. Undecodable data gives an
    // empty list.
    return text ? splitLineText(*text, false) : QStringList();
}

QStringList TarvikDataImport::cleanLinesData(const QStringList& lines)
{
    // Drops only leading lines that are empty or whitespace. A list with no text at all is
    // returned as it is, and later blank lines stay.
    for (qsizetype index = 0; index < lines.size(); ++index)
        if (!lines.at(index).trimmed().isEmpty())
            return index == 0 ? lines : lines.mid(index);
    return lines;
}

bool TarvikDataImport::importLineOrientedData(const QByteArray& data, const std::optional<QUrl>& fileURL)
{
    bool any = false;
    // With no line reader set, the data is not even decoded.
    for (const ImportReaders::LinesReader& reader : m_readers.linesReaders())
        any = any || bool(reader);
    if (!any)
        return false;
    // The readers get views of the decoded text, which lives until they are done: a QString per
    // line would cost a large file about as much as its reading. The text is kept per thread
    // between files (as the XML entry keeps its parse buffer), so that a large file's text is not
    // written into fresh memory each time.
    thread_local LineTextBuffer kept;
    LineTextBuffer own;
    // The thread's kept buffer is used unless a reading on this thread already holds it. In that
    // case a buffer local to this call is used and freed with it.
    LineTextBuffer& buffer = kept.inUse ? own : kept;
    buffer.inUse = true;
    // Runs on every exit, including a failed decode or an exception from a reader. It frees the
    // views but keeps the text's room for the next file on this thread.
    const auto release = qScopeGuard([&buffer] {
        buffer.lines.clear();
        buffer.inUse = false;
    });
    if (!decodeLineText(data, buffer.text))
        return false;
    splitLineText(buffer.text, true, buffer.lines);
    const QStringList cleaned = cleanLinesData(buffer.lines);
    // The readers receive the cleaned views in the order csv, nmea, sdf, hrm, each inside an
    // attempt; all of them see the same file URL.
    for (const ImportReaders::LinesReader& reader : m_readers.linesReaders())
        if (reader && attempt([&] { return reader(*this, cleaned, fileURL); }))
            return true;
    return false;
}

TarvikDataImport::Checkpoint TarvikDataImport::checkpoint() const
{
    const TarvikAthlete* athlete = m_data->athlete();
    // Captures the counts of activities and weight records together with every member that readers
    // change while they read. A missing athlete counts as zero records.
    return {m_data->countOfActivities(), athlete ? athlete->countOfWeightHistory() : 0, m_currentImportActivity, m_lastImportActivity, m_stored, m_kept,
            importCounter, firstPointIsSplit};
}

void TarvikDataImport::rollBack(const Checkpoint& point)
{
    // Activities are removed only past the checkpoint's count. Readers only append, so these are
    // exactly the ones added since.
    const qsizetype added = m_data->countOfActivities() - point.activityCount;
    if (added > 0)
        m_data->removeActivitiesWithIndexesNotUndoable(platform::IndexSet::range(point.activityCount, added));
    // Readers append athlete-log items; a refused reader's are taken back with its activities.
    if (TarvikAthlete* athlete = m_data->athlete())
        while (athlete->countOfWeightHistory() > point.athleteLogCount)
            athlete->removeObjectFromWeightHistoryAtIndex(athlete->countOfWeightHistory() - 1);
    // An activity open before the attempt was never handed to the reader half-built; any other is dropped.
    m_currentImportActivity = point.currentActivity;
    // The track hold is always cleared, even when the current activity is restored, because its
    // contents belong to the attempt that was dropped.
    m_currentTrackHold = {};
    m_lastImportActivity = point.lastActivity;
    m_stored = point.stored;
    m_kept = point.kept;
    importCounter = point.importCounter;
    firstPointIsSplit = point.firstPointIsSplit;
}

// ---- assembly ----

TarvikData::ActivityRef TarvikDataImport::makeActivity() const
{
    // With a zone name set, the activity gets an empty track of its own and that zone; otherwise
    // the activity's defaults apply.
    if (m_newActivityTimeZoneName)
        return std::make_shared<Activity>(std::make_shared<Track>(), *m_newActivityTimeZoneName);
    return std::make_shared<Activity>();
}

Activity& TarvikDataImport::createCurrentImportActivity()
{
    // Created lazily by the first track point. The current file's digest is stamped once, at
    // creation, so an activity keeps the hash of the file it began in.
    if (!m_currentImportActivity) {
        m_currentImportActivity = makeActivity();
        if (m_currentImportFileHash)
            m_currentImportActivity->setImportFileHashes(QSet<QByteArray>{*m_currentImportFileHash});
    }
    return *m_currentImportActivity;
}

void TarvikDataImport::importTrackPointWithTimestamp(std::optional<platform::Date> timeStamp, double offset,
                                                     double latitude, double longitude, double altitude,
                                                     TrackPointNumber distance, TrackPointNumber speed,
                                                     TrackPointNumber temperature, TrackPointNumber heartrate,
                                                     TrackPointNumber cadence, TrackPointNumber power, bool isSplit,
                                                     bool forcedStop)
{
    // The track hold carries state from one point to the next. Finishing an activity and every
    // rollback reset it.
    createCurrentImportActivity().addTrackPointWithTimestamp(m_currentTrackHold, timeStamp, offset, latitude,
                                                             longitude, altitude, distance, speed, temperature,
                                                             heartrate, cadence, power, isSplit, forcedStop);
}

void TarvikDataImport::importTrackPointWithGPSData(const QString& gpsTimeStamp,
                                                   std::optional<platform::Date> offsetRelativeTo,
                                                   const QVariant& latitude, const QVariant& longitude,
                                                   const QVariant& altitude, TrackPointNumber distance,
                                                   TrackPointNumber speed, TrackPointNumber temperature,
                                                   TrackPointNumber heartrate, TrackPointNumber cadence,
                                                   TrackPointNumber power, bool withSplit, bool forcedStop)
{
    // Coordinates that cannot be read as numbers reach the activity as nothing, rather than as
    // zero.
    createCurrentImportActivity().addTrackPointWithGPSData(
        gpsTimeStamp, offsetRelativeTo, variantDouble(latitude), variantDouble(longitude), variantDouble(altitude),
        distance, speed, temperature, heartrate, cadence, power, withSplit, forcedStop);
}

void TarvikDataImport::updateCurrentTrackpointWithVerticalOscillation(double verticalOscillation, double stanceTime,
                                                                      qint64 leftRightBalance)
{
    // The largest qint64 marks a missing balance, and a negative oscillation or stance time marks
    // a missing value. With nothing to set, or no activity yet, the call does nothing.
    const bool noBalance = leftRightBalance == std::numeric_limits<qint64>::max();
    if (!m_currentImportActivity || (verticalOscillation < 0 && stanceTime < 0 && noBalance))
        return;
    // The values go to the last point added. When the track is empty, the index is -1 and no point
    // is found.
    TrackPoint* point = m_currentImportActivity->trackPointWithIndex(m_currentImportActivity->countOfTrack() - 1);
    if (!point)
        return;
    if (verticalOscillation >= 0)
        point->setVerticalOscillation(verticalOscillation);
    if (stanceTime >= 0)
        point->setStanceTime(stanceTime);
    if (!noBalance)
        point->setLeftRightBalance(leftRightBalance);
}

void TarvikDataImport::updateCurrentTrackpointWithPendingGearInfo()
{
    qint64* gears = m_kept.pendingGears;
    // Gear values are only applied once all four are at least 1. Until then they stay pending, so
    // a later call can complete them.
    for (int index = 0; index < 4; ++index)
        if (gears[index] < 1)
            return;
    if (m_currentImportActivity)
        if (TrackPoint* point =
                m_currentImportActivity->trackPointWithIndex(m_currentImportActivity->countOfTrack() - 1))
            point->setGearInfoFrontNumber(gears[0], gears[1], gears[2], gears[3]);
    // Cleared once all four were set, even when there was no point to take them, so they never
    // reach a later point.
    std::fill(gears, gears + 4, 0);
}

void TarvikDataImport::addImportedActivityWithSplits(const QVariantList& splits, const QVariantList& stops,
                                                     const QVariantMap& info, const QList<QVariant>& heartrateInfo)
{
    if (!m_currentImportActivity)
        return;
    const TarvikData::ActivityRef activity = m_currentImportActivity;
    // The import hash is made before the duplicate check, since the match may depend on it.
    activity->makeImportHash();
    // A duplicate is not added, but it still becomes the last activity and the current one is
    // closed. Markers, heart rates and totals are applied only to an activity that is added.
    if (!m_data->existingActivityMatchingActivity(*activity, false)) {
        setActivityInfo(info, *activity);
        setTrackMarkers(splits, true, false);
        setTrackMarkers(stops, false, true);
        setTrackHeartrate(heartrateInfo);
        // Stored totals replace the track's own values only when they are positive.
        if (m_stored.TCXTotalTimeSeconds > 0)
            activity->setDuration(m_stored.TCXTotalTimeSeconds);
        if (m_stored.TCXDistanceMeters > 0)
            activity->setDistance(m_stored.TCXDistanceMeters);
        if (m_stored.TCXCalories > 0)
            activity->setCalories(double(m_stored.TCXCalories));
        if (!m_stored.TCXLapData.isEmpty())
            activity->setOriginalLapData(m_stored.TCXLapData);
        m_data->addActivity(activity);
    }
    m_lastImportActivity = activity;
    m_currentImportActivity.reset();
    m_currentTrackHold = {};
}

TarvikData::ActivityRef TarvikDataImport::addTrackDataLessActivityForDate(std::optional<platform::Date> date,
                                                                          const QVariantMap& info,
                                                                          bool ignoringDuration,
                                                                          const std::optional<QVariantList>& overrideLapData)
{
    // Needs a date and, unless ignoringDuration is set, a stored duration above zero. Negative
    // stored distance and calories are raised to zero, and the members keep the raised values.
    if (!date || (!ignoringDuration && !(m_stored.TCXTotalTimeSeconds > 0)))
        return nullptr;
    m_stored.TCXDistanceMeters = std::max(0.0, m_stored.TCXDistanceMeters);
    m_stored.TCXCalories = std::max<qint64>(0, m_stored.TCXCalories);
    const TarvikData::ActivityRef activity = makeActivity();
    activity->setDate(date);
    if (m_currentImportFileHash)
        activity->setImportFileHashes(QSet<QByteArray>{*m_currentImportFileHash});
    activity->setDistance(m_stored.TCXDistanceMeters);
    activity->setRawDistance(m_stored.TCXDistanceMeters);
    activity->setDuration(m_stored.TCXTotalTimeSeconds);
    activity->setRawDuration(m_stored.TCXTotalTimeSeconds);
    activity->setCalories(double(m_stored.TCXCalories));
    setActivityInfo(info, *activity);
    // Lap data passed in replaces the stored laps; either list is applied only when it is not
    // empty.
    const QVariantList& laps = overrideLapData ? *overrideLapData : m_stored.TCXLapData;
    if (!laps.isEmpty())
        activity->setOriginalLapData(laps);
    // The activity is returned even when it matched an existing one and was not added.
    if (!m_data->existingActivityMatchingActivity(*activity, false))
        m_data->addActivity(activity);
    m_currentImportActivity.reset();
    return activity;
}

void TarvikDataImport::setActivityInfo(const QVariantMap& info, Activity& activity) const
{
    if (const auto value = text(info, QStringLiteral("location")))
        activity.setLocation(value);
    if (const auto value = text(info, QStringLiteral("route")))
        activity.setRoute(value);
    if (const auto value = text(info, QStringLiteral("notes")))
        activity.setNotes(value);
    // Weather values are applied only to an activity that already has weather data.
    if (activity.weatherData()) {
        if (const auto value = text(info, QStringLiteral("weather")))
            activity.weatherData()->setCondition(value);
        if (const auto value = number(info, QStringLiteral("temperature")))
            activity.weatherData()->setTemperature(value);
    }
    if (const auto value = number(info, kTarvikDataImportActivityInfoTotalDurationKey))
        activity.setRawDuration(value);
    // The intensity is converted from any type as soon as the key is present.
    if (info.contains(QStringLiteral("intensity")))
        activity.setIntensity(info.value(QStringLiteral("intensity")).toString());
    // Summary numbers in the order they are applied; the first key present of each entry wins.
    using Setter = void (Activity::*)(std::optional<double>);
    // Example: an info with only avgHeartrate sets the average heart rate through the fallback
    // key. An info with avgHR set to text sets nothing, because avgHeartrate is then never read.
    static const struct {
        const char* key;
        const char* fallbackKey;
        Setter set;
    } numbers[] = {
        {"avgHR", "avgHeartrate", &Activity::setAverageHeartrate},
        {"minHR", nullptr, &Activity::setMinHeartrate},
        {"maxHR", "maxHeartrate", &Activity::setMaxHeartrate},
        {"avgCad", nullptr, &Activity::setAverageCadence},
        {"maxCad", nullptr, &Activity::setMaxCadence},
        {"ascent", nullptr, &Activity::setAscent},
        {"descent", nullptr, &Activity::setDescent},
        {"avgSpeed", nullptr, &Activity::setAverageSpeed},
        {"maxSpeed", nullptr, &Activity::setMaxSpeed},
        {"avgPower", nullptr, &Activity::setAveragePower},
        {"maxPower", nullptr, &Activity::setMaxPower},
        {"energy", nullptr, &Activity::setTotalEnergy},
    };
    for (const auto& entry : numbers) {
        const QString key = QString::fromLatin1(entry.key);
        const auto value = entry.fallbackKey ? numberEither(info, key, QString::fromLatin1(entry.fallbackKey))
                                             : number(info, key);
        if (value)
            (activity.*entry.set)(value);
    }
    // An equipmentNames list wins over a single equipment name, even when the list is empty.
    if (info.contains(QStringLiteral("equipmentNames")))
        activity.setImportEquipmentIds(info.value(QStringLiteral("equipmentNames")).toStringList());
    else if (const auto value = text(info, QStringLiteral("equipment")))
        activity.setImportEquipmentIds({*value});
    if (const auto value = text(info, QStringLiteral("tag")))
        activity.setTags({*value});
    if (const auto value = text(info, QStringLiteral("taglist")))
        activity.setTagList(*value);

    const QVariant start = info.value(QStringLiteral("startTimestamp"));
    // The start time is used only when the activity has no date yet and the value holds a
    // platform::Date itself, not something that could be converted to one.
    if (!activity.date() && start.canConvert<platform::Date>() && start.typeId() == qMetaTypeId<platform::Date>())
        activity.setDate(start.value<platform::Date>());
    const QVariant zone = info.value(QStringLiteral("timeZone"));
    // The zone may come as a QTimeZone, whose id is used, or as a zone-name string.
    if (zone.typeId() == qMetaTypeId<QTimeZone>())
        activity.setTimeZoneName(QString::fromUtf8(zone.value<QTimeZone>().id()));
    else if (zone.typeId() == QMetaType::QString)
        activity.setTimeZoneName(zone.toString());

    const auto fitSport = number(info, QStringLiteral("garminFitSport"));
    const bool swimming =
        (fitSport && *fitSport == 7) || info.value(kTarvikDataImportActivityInfoIsSuuntoSwimmingKey).toBool();
    const auto& types = activityTypes();
    if (swimming) {
        if (const auto swimId = types ? types->swimmingActivityTypeId() : std::nullopt)
            activity.setActivityTypeId(swimId);
    } else if (m_options.useActivityTypePreset && types) {
        if (const auto name = text(info, QStringLiteral("activityType")))
            if (const auto type = types->activityTypeForIdOrName(*name, false))
                activity.setActivityTypeId(type->uniqueId());
    }

    const QVariant rr = info.value(QStringLiteral("RRData"));
    // The RR bytes are kept only compressed, and only when compression gives a result.
    if (rr.typeId() == QMetaType::QByteArray)
        if (auto compressed = gzipDeflate(rr.toByteArray()))
            activity.setCompressedRRData(std::move(compressed));
    const QVariant segments = info.value(QStringLiteral("stravaSegmentIds"));
    if (segments.isValid()) {
        QList<qint64> ids;
        for (const QVariant& id : segments.toList())
            ids.append(id.toLongLong());
        activity.setStravaSegmentIds(ids);
    }
    // Flag 1 is set when the garminFitSport key exists at all, even if its value is not a number;
    // otherwise the flags become 0.
    activity.setImportFlags(info.contains(QStringLiteral("garminFitSport")) ? 1 : 0);
}

// A date marker is absolute. A number counts seconds from the activity's start, so it needs a
// start date, and a string gives nothing even when it holds digits. The current activity must
// exist.
std::optional<double> TarvikDataImport::markerTime(const QVariant& marker) const
{
    const auto& start = m_currentImportActivity->date();
    if (marker.typeId() == qMetaTypeId<platform::Date>())
        return marker.value<platform::Date>().timeIntervalSinceReferenceDate();
    bool ok = false;
    const double seconds = marker.toDouble(&ok);
    if (!ok || !start || marker.typeId() == QMetaType::QString)
        return std::nullopt;
    return start->timeIntervalSinceReferenceDate() + seconds;
}

qint64 TarvikDataImport::trackPointIndexForSplit(platform::Date date) const
{
    // Scans from the start for the first point timed at or after the date; with no such point, or
    // no activity or track, the result is -1.
    if (!m_currentImportActivity)
        return -1;
    const TrackRef track = m_currentImportActivity->track();
    if (!track)
        return -1;
    for (size_t index = 0; index < track->size(); ++index)
        if (const auto time = (*track)[index].timeStamp(); time && *time >= date)
            return qint64(index);
    return -1;
}

// Markers outside the span from the first to the last timestamped point are skipped. Each
// remaining marker goes to the first point at or after its time, and a split point also records
// the marker's distance from its own time in its offset.
void TarvikDataImport::setTrackMarkers(const QVariantList& markers, bool isSplits, bool isStops)
{
    if (!m_currentImportActivity || markers.isEmpty())
        return;
    const TrackRef track = m_currentImportActivity->track();
    if (!track || track->empty())
        return;
    std::optional<platform::Date> first, last;
    for (const TrackPoint& point : *track)
        if (const auto time = point.timeStamp()) {
            if (!first)
                first = time;
            last = time;
        }
    if (!first)
        return;
    for (const QVariant& marker : markers) {
        const auto seconds = markerTime(marker);
        if (!seconds)
            continue;
        const platform::Date time(*seconds);
        if (time < *first || time > *last)
            continue;
        TrackPoint* point = m_currentImportActivity->trackPointWithIndex(trackPointIndexForSplit(time));
        if (!point)
            continue;
        if (isSplits) {
            point->setIsSplitPoint(true);
            point->setTimeStampOffset(time.timeIntervalSinceDate(*point->timeStamp()));
        }
        if (isStops)
            point->setIsForcedStop(true);
    }
}

template <typename Visit> void TarvikDataImport::forEachPointOfDatedTrack(Visit&& visit)
{
    // Nothing is visited when there is no current activity, date or track. The visitor returns
    // false to stop the walk.
    if (!m_currentImportActivity || !m_currentImportActivity->date())
        return;
    const TrackRef track = m_currentImportActivity->track();
    if (!track)
        return;
    const platform::Date start = *m_currentImportActivity->date();
    for (size_t index = 0; index < track->size(); ++index)
        if (!visit(*m_currentImportActivity->trackPointWithIndex(qint64(index)), start))
            return;
}

void TarvikDataImport::setTrackHeartrate(const QList<QVariant>& heartrates)
{
    // Heart rates are one per whole second from the start: a point 37.8 s in takes entry 37. The
    // walk stops at the first point with no time, a time before the start, or a time past the
    // list's end.
    if (heartrates.isEmpty())
        return;
    forEachPointOfDatedTrack([&](TrackPoint& point, platform::Date start) {
        const auto time = point.timeStamp();
        const double seconds = time ? std::trunc(time->timeIntervalSinceDate(start)) : -1;
        if (seconds < 0 || seconds >= double(heartrates.size()))
            return false;
        point.setHeartrate(TrackPointNumber::fromVariant(heartrates.at(qsizetype(seconds))));
        return true;
    });
}

// A null activity is ignored; a null notes value is passed on as it is.
void TarvikDataImport::addNotes(const std::optional<QString>& notes, Activity* activity)
{
    if (activity)
        activity->setNotes(notes);
}

void TarvikDataImport::clear()
{
    // Empties the data set, the result and the stored TCX properties; the readers, options and
    // known digests stay.
    m_data->clear();
    m_result.reset();
    resetTCXStoredProperties();
}

void TarvikDataImport::updateImportHashes()
{
    // Remakes the hash of every activity now in the data set, added or not through this import.
    for (const TarvikData::ActivityRef& activity : m_data->activities())
        activity->makeImportHash();
}

// Logs the time in milliseconds and the hex digest for each of four algorithms over the same data.
void TarvikDataImport::hashtest(const QByteArray& data)
{
    QStringList parts;
    for (const auto algorithm : {QCryptographicHash::Md5, QCryptographicHash::Sha1, QCryptographicHash::Sha256,
                                 QCryptographicHash::Sha512}) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray digest = QCryptographicHash::hash(data, algorithm).toHex();
        parts.append(QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 3));
        parts.append(QString::fromLatin1(digest));
    }
    platform::logLine(QStringLiteral("Data Import Hashes:\nMD5 %1 - %2\nSHA1 %3 - %4\nSHA256 %5 - %6\nSHA512 %7 - %8")
                          .arg(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]));
}

// A split is hit when the time lies within one second of it. A date split is absolute, and
// anything else counts as seconds after the start. Example: a split of 60 with a point at start
// plus 60.8 s is a hit.
bool TarvikDataImport::trackPointTimeIsOnSplit(platform::Date time, platform::Date startTime, const QVariantList& splits)
{
    for (const QVariant& split : splits) {
        double splitTime;
        if (split.typeId() == qMetaTypeId<platform::Date>())
            splitTime = split.value<platform::Date>().timeIntervalSinceReferenceDate();
        else
            splitTime = startTime.timeIntervalSinceReferenceDate() + split.toDouble();
        if (std::abs(time.timeIntervalSinceReferenceDate() - splitTime) <= 1.0)
            return true;
    }
    return false;
}

// Marks every point within a second of any split, so one split may mark several points. Unlike
// setTrackMarkers, the offsets are left alone.
void TarvikDataImport::setSplits__old(const QVariantList& splits)
{
    forEachPointOfDatedTrack([&](TrackPoint& point, platform::Date start) {
        if (const auto time = point.timeStamp(); time && trackPointTimeIsOnSplit(*time, start, splits))
            point.setIsSplitPoint(true);
        return true;
    });
}

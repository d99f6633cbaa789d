// A folder of 500 real files (copies of the FIT, GPX and TCX samples, each copy with its own times
// and positions, so a distinct activity) imported with one worker and with one per core: the
// reading phase alone (each file read into a reading state of its own, merged in folder order)
// and the whole run of the import controller. Both check that every worker count gives the same
// result as one worker, and report the activities imported.
#include "src/import/TarvikDataImport.h"
#include "src/import/TarvikImportController.h"
#include "src/import/fit/protocol/FitCrc.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/Log.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 500;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text formats: every date of a time stamp moved back by `copy` years and every position
// (GPX lat and lon attributes, TCX degrees) moved by `copy` × 0.0001°: import hashes ignore time
// stamps, so copies with the same positions would be one activity.
QByteArray shiftedText(const QByteArray& bytes, int copy)
{
    static const QRegularExpression stampOrPosition(QStringLiteral(
        "(\\d{4})(-\\d\\d-\\d\\dT)|((?:lat|lon)=[\"']|<(?:Latitude|Longitude)Degrees>)(-?\\d+(?:\\.\\d+)?)"));
    QString text = QString::fromUtf8(bytes);
    QString result;
    result.reserve(text.size() + text.size() / 8);
    qsizetype last = 0;
    for (auto match = stampOrPosition.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        result += QStringView(text).mid(last, found.capturedStart() - last);
        if (found.capturedLength(1))
            result += QString::number(found.captured(1).toInt() - copy) + found.captured(2);
        else
            result += found.captured(3) + QString::number(found.captured(4).toDouble() + copy * 1e-4, 'f', 9);
        last = found.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result.toUtf8();
}

std::uint32_t loadFitValue(const std::uint8_t* at, bool bigEndian)
{
    return bigEndian ? std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3]
                     : std::uint32_t(at[3]) << 24 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[1]) << 8 | at[0];
}

void storeFitValue(std::uint8_t* at, bool bigEndian, std::uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte)
        at[bigEndian ? 3 - byte : byte] = std::uint8_t(value >> (8 * byte));
}

struct FitField {
    std::uint8_t number = 0, size = 0;
};

struct FitDefinition {
    bool defined = false, bigEndian = false;
    std::uint16_t globalNumber = 0;
    std::size_t dataSize = 0;
    std::vector<FitField> fields;
};

// Moves one field of a data message: date-times back by `copy` days (a multiple of 32 s, so the
// compressed time stamps that follow stay right), record positions by `copy` × 0.0001°.
void shiftFitField(std::uint8_t* at, const FitDefinition& definition, FitField field, int copy)
{
    const std::uint16_t message = definition.globalNumber;
    const bool time = field.number == 253 || ((message == 18 || message == 19) && field.number == 2) ||
                      (message == 0 && field.number == 4) || (message == 34 && field.number == 5);
    const bool position = message == 20 && field.number <= 1;
    if (field.size != 4 || !(time || position))
        return;
    const std::uint32_t value = loadFitValue(at, definition.bigEndian);
    if (time && value != 0xFFFFFFFF)
        storeFitValue(at, definition.bigEndian, value - std::uint32_t(copy) * 86400u);
    else if (position && value != 0x7FFFFFFF)
        storeFitValue(at, definition.bigEndian, value + std::uint32_t(copy) * 1193u);
}

// FIT: every time stamp and record position moved as above in each chained file, and each file's
// CRC recomputed; nothing when the records cannot be walked.
std::optional<QByteArray> shiftedFit(QByteArray bytes, int copy)
{
    auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
    const std::size_t size = std::size_t(bytes.size());
    for (std::size_t fileStart = 0; fileStart < size;) {
        const std::size_t headerSize = data[fileStart];
        if (fileStart + 12 > size || headerSize < 12)
            return std::nullopt;
        const std::size_t end = fileStart + headerSize + loadFitValue(data + fileStart + 4, false);
        if (end + 2 > size)
            return std::nullopt;
        std::array<FitDefinition, 16> definitions;
        for (std::size_t at = fileStart + headerSize; at < end;) {
            const std::uint8_t header = data[at++];
            if (!(header & 0x80) && (header & 0x40)) {
                if (at + 5 > end)
                    return std::nullopt;
                FitDefinition& definition = definitions[header & 0x0F];
                definition = FitDefinition();
                definition.defined = true;
                definition.bigEndian = data[at + 1] == 1;
                definition.globalNumber = definition.bigEndian ? std::uint16_t(data[at + 2] << 8 | data[at + 3])
                                                               : std::uint16_t(data[at + 3] << 8 | data[at + 2]);
                const std::size_t count = data[at + 4];
                at += 5;
                if (at + 3 * count > end)
                    return std::nullopt;
                for (std::size_t field = 0; field < count; ++field, at += 3) {
                    definition.fields.push_back({data[at], data[at + 1]});
                    definition.dataSize += data[at + 1];
                }
                if (header & 0x20) {
                    const std::size_t developerCount = at < end ? data[at++] : 0;
                    if (at + 3 * developerCount > end)
                        return std::nullopt;
                    for (std::size_t field = 0; field < developerCount; ++field, at += 3)
                        definition.dataSize += data[at + 1];
                }
                continue;
            }
            const FitDefinition& definition = definitions[header & 0x80 ? (header >> 5) & 0x03 : header & 0x0F];
            if (!definition.defined || at + definition.dataSize > end)
                return std::nullopt;
            std::size_t fieldAt = at;
            for (const FitField field : definition.fields) {
                shiftFitField(data + fieldAt, definition, field, copy);
                fieldAt += field.size;
            }
            at += definition.dataSize;
        }
        const std::uint16_t crc = fit::fitCrc(0, data + fileStart, end - fileStart);
        data[end] = std::uint8_t(crc & 0xFF);
        data[end + 1] = std::uint8_t(crc >> 8);
        fileStart = end + 2;
    }
    return bytes;
}

// FIT that cannot be walked: another profile version in the header, with the header's and the
// file's CRC recomputed, so that at least the bytes (and their digest) differ.
QByteArray distinctFit(QByteArray bytes, int copy)
{
    if (std::optional<QByteArray> shifted = shiftedFit(bytes, copy))
        return *shifted;
    if (bytes.size() < 16)
        return bytes;
    auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
    const int headerSize = data[0];
    data[2] = std::uint8_t(copy & 0xFF);
    data[3] = std::uint8_t(0x08 + (copy >> 8));
    if (headerSize >= 14 && (data[12] || data[13])) {
        const std::uint16_t headerCrc = fit::fitCrc(0, data, 12);
        data[12] = std::uint8_t(headerCrc & 0xFF);
        data[13] = std::uint8_t(headerCrc >> 8);
    }
    const std::size_t size = std::size_t(bytes.size());
    const std::uint16_t crc = fit::fitCrc(0, data, size - 2);
    data[size - 2] = std::uint8_t(crc & 0xFF);
    data[size - 1] = std::uint8_t(crc >> 8);
    return bytes;
}

const QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        const QString samples = QStringLiteral(TARVIK_TESTDATA_DIR);
        QStringList sources;
        for (const char* sub : {"fit", "gpx", "tcx"}) {
            const QDir source(samples + u'/' + QLatin1String(sub));
            for (const QString& name :
                 source.entryList({QStringLiteral("*.fit"), QStringLiteral("*.gpx"), QStringLiteral("*.tcx")},
                                  QDir::Files, QDir::Name))
                sources.append(source.filePath(name));
        }
        sources.append(samples + QStringLiteral("/same-activity/4801048867.fit"));
        sources.append(samples + QStringLiteral("/same-activity/4078723797.fit"));
        if (sources.size() < 50)
            return false;
        for (int file = 0; file < kFiles; ++file) {
            const QString source = sources.at(file % sources.size());
            const int round = file / int(sources.size());
            const QByteArray bytes = readAll(source);
            const bool fit = source.endsWith(QLatin1String(".fit"));
            QFile out(dir.filePath(QStringLiteral("%1-%2").arg(file, 3, 10, QLatin1Char('0')).arg(QFileInfo(source).fileName())));
            if (!out.open(QIODevice::WriteOnly))
                return false;
            out.write(fit ? distinctFit(bytes, round + 1) : shiftedText(bytes, round + 1));
        }
        return true;
    }();
    (void)written; // a folder short of files is reported by the benchmarks
    return dir;
}

QList<QUrl> folderFiles()
{
    QList<QUrl> urls;
    const QDir dir(folder().path());
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        urls.append(QUrl::fromLocalFile(dir.filePath(name)));
    return urls;
}

// What a run gave: activities, points and the files read as unknown or unopened.
QString summary(TarvikDataImport& data)
{
    qint64 points = 0;
    for (const auto& activity : data.data().activities())
        points += activity->countOfTrack();
    return QStringLiteral("%1 activities, %2 points, %3 unknown")
        .arg(data.data().countOfActivities())
        .arg(points)
        .arg(data.importResult().urlsWithUnknownFormat().value_or(QList<QUrl>()).size());
}

void checkAgainstOneWorker(benchmark::State& state, QString& oneWorker, TarvikDataImport& data)
{
    const QString result = summary(data);
    state.counters["activities"] = double(data.data().countOfActivities());
    if (state.range(0) == 1)
        oneWorker = result;
    else if (!oneWorker.isEmpty() && result != oneWorker)
        state.SkipWithError("the result differs from one worker's");
    state.SetLabel(result.toStdString());
}

// Each worker reads the next file into a reading state of its own; the states are merged in
// folder order as they become ready, as the import run does.
void BM_FolderReading(benchmark::State& state)
{
    static QString oneWorker;
    const QList<QUrl> urls = folderFiles();
    if (urls.size() != kFiles)
        state.SkipWithError("the folder could not be made");
    const int workers = int(state.range(0));
    for (auto _ : state) {
        TarvikDataImport base;
        std::vector<std::unique_ptr<TarvikDataImport>> states(size_t(urls.size()));
        std::mutex lock;
        std::condition_variable ready;
        std::atomic<qsizetype> next = 0;
        std::vector<std::thread> threads;
        for (int worker = 0; worker < workers; ++worker) {
            threads.emplace_back([&] {
                for (qsizetype index = next++; index < urls.size(); index = next++) {
                    std::unique_ptr<TarvikDataImport> reading = base.makeReadingState();
                    reading->importFromURL(urls.at(index));
                    std::lock_guard guard(lock);
                    states[size_t(index)] = std::move(reading);
                    ready.notify_all();
                }
            });
        }
        for (size_t index = 0; index < states.size(); ++index) {
            std::unique_ptr<TarvikDataImport> reading;
            {
                std::unique_lock guard(lock);
                ready.wait(guard, [&] { return states[index] != nullptr; });
                reading = std::move(states[index]);
            }
            base.takeReadingState(*reading);
        }
        for (std::thread& thread : threads)
            thread.join();
        checkAgainstOneWorker(state, oneWorker, base);
    }
    state.SetItemsProcessed(state.iterations() * urls.size());
}

void BM_FolderImportRun(benchmark::State& state)
{
    static QString oneWorker;
    const QUrl url = QUrl::fromLocalFile(folder().path());
    for (auto _ : state) {
        TarvikImportController controller;
        controller.setMaximumParallelReads(int(state.range(0)));
        controller.prepareImportWithDelegate(nullptr);
        controller.executeImportFiles({url}, true, TarvikImportController::defaultFileExtensions());
        checkAgainstOneWorker(state, oneWorker, controller.importData());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

} // namespace

BENCHMARK(BM_FolderReading)->Arg(1)->Arg(QThread::idealThreadCount())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FolderImportRun)->Arg(1)->Arg(QThread::idealThreadCount())->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    platform::setLogSink([](const QString&) {});
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}

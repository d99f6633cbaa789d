// Import of a 1,000,000-row track table in our own text export's form, end to end, against a bare
// pass over the same bytes that decodes them, splits lines and fields and reads every number with
// std::from_chars; then the phases of the import one by one: decoding and splitting into lines,
// the readers tried before the line readers, the choice of layout, the fields of every row read without assembling points, and the records
// read into the track (layout choice, fields and assembly).
#include "src/import/TarvikDataImport.h"
#include "src/import/text/CSVImportColumnMapping.h"
#include "src/import/text/TextImport.h"
#include "src/import/text/TextValues.h"

#include "platform/core/Log.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

constexpr int kTextRows = 1000000;

void appendNumber(QByteArray& out, double value, int precision)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    out.append(text, result.ptr - text);
}

const QByteArray& trackTable()
{
    static const QByteArray bytes = [] {
        QByteArray text = "timestamp;time;lat;lon;alt;alt_c;dist;speed;heartrate;cadence;power;temperature;"
                          "vertosci;stancetime;lrbalance;gearinfo;split;stop\n";
        text.reserve(qsizetype(kTextRows) * 110);
        const QDateTime start(QDate(2020, 6, 1), QTime(4, 0), QTimeZone::utc());
        const qint64 startSeconds = start.toSecsSinceEpoch();
        for (int row = 0; row < kTextRows; ++row) {
            const QDateTime time = QDateTime::fromSecsSinceEpoch(startSeconds + row, QTimeZone::utc());
            text += time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
            text += row ? ";1.0;" : ";;";
            appendNumber(text, 46 + row * 1e-6, 6);
            text += ';';
            appendNumber(text, 14.5 + row * 1e-6, 6);
            text += ';';
            appendNumber(text, 300 + (row % 500) * 0.25, 2);
            text += ';';
            appendNumber(text, 300 + (row % 500) * 0.25, 2);
            text += ';';
            appendNumber(text, row * 3.2, 1);
            text += ";3.2;";
            text += QByteArray::number(120 + row % 40) + ';' + QByteArray::number(80 + row % 10) + ';' +
                    QByteArray::number(200 + row % 100) + ";18.5;";
            text += row % 2 ? "85;250;2;2-50-5-17;" : ";;;;";
            text += row % 1000 == 0 ? "1;\n" : ";\n";
        }
        return text;
    }();
    return bytes;
}

void BM_TextTrackTableImport(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    const QByteArray& bytes = trackTable();
    for (auto _ : state) {
        TarvikDataImport data;
        data.importFromData(bytes);
        if (data.data().countOfActivities() != 1 || data.data().activities().first()->countOfTrack() != kTextRows)
            state.SkipWithError("incomplete import");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Decodes into a kept buffer, then splits the (ASCII) bytes into lines and fields and reads every
// number; the time stamp as its six numbers.
void BM_TextBareReference(benchmark::State& state)
{
    const QByteArray& bytes = trackTable();
    std::vector<char16_t> decoded(size_t(bytes.size()) + 1);
    for (auto _ : state) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar* end = utf8.appendToBuffer(reinterpret_cast<QChar*>(decoded.data()), bytes);
        benchmark::DoNotOptimize(end);
        double sum = 0;
        qint64 numbers = 0;
        const char* text = bytes.constData();
        const char* const stop = text + bytes.size();
        text = static_cast<const char*>(std::memchr(text, '\n', size_t(stop - text))) + 1;
        while (text < stop) {
            const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', size_t(stop - text)));
            if (!lineEnd)
                lineEnd = stop;
            int column = 0;
            for (const char* field = text; field <= lineEnd; ++column) {
                const char* fieldEnd = field;
                while (fieldEnd < lineEnd && *fieldEnd != ';')
                    ++fieldEnd;
                if (column == 0) {
                    // yyyy-MM-ddTHH:mm:ssZ
                    for (const int at : {0, 5, 8, 11, 14, 17}) {
                        int part = 0;
                        std::from_chars(field + at, field + at + (at ? 2 : 4), part);
                        sum += part;
                    }
                    ++numbers;
                } else if (column != 15 && fieldEnd > field) {
                    double value = 0;
                    std::from_chars(field, fieldEnd, value);
                    sum += value;
                    ++numbers;
                }
                field = fieldEnd + 1;
            }
            text = lineEnd + 1;
        }
        benchmark::DoNotOptimize(sum);
        if (numbers < qint64(kTextRows) * 13)
            state.SkipWithError("not every number read");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_TextPhaseDecodeAndSplitLines(benchmark::State& state)
{
    const QByteArray& bytes = trackTable();
    QString text;
    for (auto _ : state) {
        // As the dispatch does it: views of the text decoded into a kept string.
        TarvikDataImport::decodeLineText(bytes, text);
        const QStringList lines = TarvikDataImport::splitLineText(text, true);
        if (lines.size() != kTextRows + 2)
            state.SkipWithError("lines missing");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_TextPhaseLayoutChoice(benchmark::State& state)
{
    const QStringList lines = TarvikDataImport::linesFromData(trackTable().left(20000));
    for (auto _ : state) {
        const QList<CSVLayout> layouts = TextImport::CSVLayouts(true);
        QStringList headers;
        qsizetype index = 0;
        QChar separator;
        if (TextImport::bestMatchingCSVMappingForLines(lines, layouts, headers, index, separator) !=
            int(CSVLayoutKind::ActivityTrack))
            state.SkipWithError("wrong layout");
    }
}

// Every field of every row split and read as the track reader reads a row with quotes, without
// points (rows without quotes are read in one walk of the line instead).
void BM_TextPhaseFields(benchmark::State& state)
{
    const QStringList lines = TarvikDataImport::linesFromData(trackTable());
    std::vector<QStringView> fields;
    for (auto _ : state) {
        double sum = 0;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QStringView line = TextImport::trimmedLine(lines.at(index));
            if (line.isEmpty())
                continue;
            TextImport::splitRecord(line, u';', fields);
            if (const auto time = TextImport::dateFromGPSField(fields[0]))
                sum += time->timeIntervalSinceReferenceDate();
            for (size_t column = 2; column < fields.size(); ++column)
                if (column != 15 && !fields[column].isEmpty())
                    sum += TextImport::numberOrZero(TextImport::trimmedOfQuotes(fields[column]));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * trackTable().size());
}

// The readers the dispatch tries before the line readers (FIT, XML, JSON), each answering no.
void BM_TextPhaseDataReadersFirst(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    const ImportReaders builtIn = ImportReaders::builtIn();
    ImportReaders dataReaders;
    dataReaders.fit = builtIn.fit;
    dataReaders.xml = builtIn.xml;
    dataReaders.json = builtIn.json;
    // Made before the rounds: a run of this phase alone must not time the table's making.
    const QByteArray& bytes = trackTable();
    for (auto _ : state) {
        TarvikDataImport data(dataReaders);
        if (data.importFromData(bytes))
            state.SkipWithError("taken by a data reader");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The CSV reader on lines already split: layout choice, fields and assembly of the track.
void BM_TextPhaseRecords(benchmark::State& state)
{
    platform::setLogSink([](const QString&) {});
    const QStringList lines = TarvikDataImport::linesFromData(trackTable());
    for (auto _ : state) {
        TarvikDataImport data;
        TextImport::importCSVLines(data, lines, std::nullopt);
        if (data.data().countOfActivities() != 1 || data.data().activities().first()->countOfTrack() != kTextRows)
            state.SkipWithError("incomplete import");
    }
    state.SetBytesProcessed(state.iterations() * trackTable().size());
}

} // namespace

// Several rounds: the dispatch keeps its decoded text between files, as a run of files does.
BENCHMARK(BM_TextTrackTableImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_TextBareReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextPhaseDataReadersFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextPhaseDecodeAndSplitLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextPhaseLayoutChoice)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TextPhaseFields)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextPhaseRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();

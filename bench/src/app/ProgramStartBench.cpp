// Starting the program on the 5,000-activity document until the document window's first frame is
// painted, each time in a fresh process as a person starts it, against a bare Qt window with a
// 5,000-row table started the same way in the same run. Both processes report the monotonic clock
// at their first frame; the time counts from just before the process is started.
#include "bench/src/core/data/PackageGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int kActivities = 5000;

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One home for every start, as a person's: the first start of a run sets it up.
QProcessEnvironment programEnvironment()
{
    static QTemporaryDir home;
    // A runtime folder others may read is refused for a shared one, where another running
    // instance would take the start over.
    const QString runtime = home.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TARVIK_FIRST_FRAME_REPORT"), QStringLiteral("1"));
    // The map's tiles would come from the open tile hosts: a start time is measured without them.
    environment.insert(QStringLiteral("TARVIK_TILE_HOST_OVERRIDE"), QStringLiteral("off"));
    return environment;
}

// Starts the program, waits for it to end, and answers the time to its first frame and the
// count it reported; a negative time when it reported none.
std::pair<double, long long> timeToFirstFrame(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    const long long started = monotonicNanoseconds();
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        process.kill();
    static const QRegularExpression report(QStringLiteral("first frame at (\\d+) ns, (\\d+) "));
    const QRegularExpressionMatch match = report.match(QString::fromUtf8(process.readAllStandardError()));
    if (!match.hasMatch())
        return {-1.0, 0};
    return {double(match.captured(1).toLongLong() - started) / 1e9, match.captured(2).toLongLong()};
}

void measureStarts(benchmark::State& state, const QString& program, const QStringList& arguments,
                   const char* countName)
{
    long long count = 0;
    for (auto _ : state) {
        const auto [seconds, reported] = timeToFirstFrame(program, arguments);
        if (seconds < 0) {
            state.SkipWithError("no first frame was reported");
            return;
        }
        state.SetIterationTime(seconds);
        count = reported;
    }
    state.counters[countName] = double(count);
    if (count != kActivities)
        state.SkipWithError("the window did not show the whole document");
}

void BM_ProgramOpensDocumentToFirstFrame(benchmark::State& state)
{
    const QString package = tarvik::bench::syntheticPackage(kActivities);
    measureStarts(state, QStringLiteral(TARVIK_PROGRAM), {package}, "activities");
}
BENCHMARK(BM_ProgramOpensDocumentToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The reference: a bare Qt table window of as many rows.
void BM_ReferenceBareTableWindowToFirstFrame(benchmark::State& state)
{
    measureStarts(state, QStringLiteral(TARVIK_BARE_TABLE_WINDOW), {}, "rows");
}
BENCHMARK(BM_ReferenceBareTableWindowToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

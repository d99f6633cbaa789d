// Save after one change of a document whose package holds 5,000 files, from the command to the
// completion: the document machinery (writing thread, the main thread's wait, the hand-back
// and bookkeeping) over the file wrappers' write. Goal: at most 100 ms. The reference is the
// plain file-wrapper write of the same tree after the same change, in the same run. Both are
// timed by the wall clock: the save waits on its writing thread and on the disk, which the
// process's CPU time does not count.
#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const QString kType = QStringLiteral("org.tarvik.bench.package");

QString makePackage(const QTemporaryDir& dir, int files)
{
    const QString root = dir.path() + QStringLiteral("/Bench.tbench");
    for (int i = 0; i < files; ++i) {
        const QString id = QStringLiteral("%1").arg(i * 7919 % 100000, 5, 16, QLatin1Char('0')).toUpper();
        const QString folder = QStringLiteral("%1/tracks/%2/%3/%4").arg(root, id.at(0), id.at(1), id.at(2));
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + id);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(2048, 't'));
    }
    QFile part(root + QStringLiteral("/athlete"));
    part.open(QIODevice::WriteOnly);
    part.write(QByteArray(4096, 'p'));
    return root;
}

// Keeps the package tree it read and replaces one part per change, as the data root does.
class BenchDocument : public Document {
public:
    int version = 0;
    bool readFromFileWrapper(const FileWrapperRef& wrapper, const QString&, Error*) override
    {
        m_root = wrapper;
        return true;
    }
    FileWrapperRef fileWrapperOfType(const QString&, Error*) override
    {
        m_root->addRegularFile(QByteArray::number(version), QStringLiteral("athlete"));
        return m_root;
    }
    bool canAsynchronouslyWriteToURL(const QUrl&, const QString&, SaveOperation) const override { return true; }
    FileWrapperRef root() const { return m_root; }

private:
    FileWrapperRef m_root;
};

struct Fixture {
    QTemporaryDir dir;
    QString package;
    DocumentController controller;
    std::shared_ptr<BenchDocument> document;

    explicit Fixture(int files) : package(makePackage(dir, files))
    {
        DocumentType type;
        type.identifier = kType;
        type.extensions = {QStringLiteral("tbench")};
        type.isPackage = true;
        controller.registerDocumentType(type, [] { return std::make_shared<BenchDocument>(); });
        controller.setAutosavingDelay(0.0);
        Error error;
        document = std::static_pointer_cast<BenchDocument>(controller.makeDocumentWithContentsOfURL(QUrl::fromLocalFile(package), kType, &error));
        controller.addDocument(document);
    }
};

void BM_DocumentSaveAfterOneChange(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    BenchDocument& document = *fixture.document;
    bool failed = false;
    double blocked = 0.0; // how long the command kept the main thread
    for (auto _ : state) {
        ++document.version;
        document.updateChangeCount(DocumentChange::Done);
        bool done = false;
        QElapsedTimer command;
        command.start();
        document.saveDocument([&](const DocumentResult& error) {
            failed = failed || error.has_value();
            done = true;
        });
        blocked += command.nsecsElapsed() / 1e6;
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (failed || document.isDocumentEdited())
        state.SkipWithError("save failed");
    QFile part(fixture.package + QStringLiteral("/athlete"));
    part.open(QIODevice::ReadOnly);
    if (part.readAll() != QByteArray::number(document.version))
        state.SkipWithError("the change was not written");
    state.counters["files"] = static_cast<double>(state.range(0) + 1);
    state.counters["main_thread_ms"] = blocked / static_cast<double>(state.iterations());
}
// 5,000 files for the goal; 10 files show the machinery's own cost with hardly any write.
BENCHMARK(BM_DocumentSaveAfterOneChange)->Arg(5000)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReferenceFileWrapperWrite(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    const FileWrapperRef root = fixture.document->root();
    int version = 0;
    for (auto _ : state) {
        root->addRegularFile(QByteArray::number(++version), QStringLiteral("athlete"));
        if (!root->writeToPath(fixture.package))
            state.SkipWithError("write failed");
    }
    state.counters["files"] = static_cast<double>(state.range(0) + 1);
}
BENCHMARK(BM_ReferenceFileWrapperWrite)->Arg(5000)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}

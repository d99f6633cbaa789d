// Saving the 5,000-activity document through the document's own Save: after one edit (the
// save a person makes all day), whole to a new place, and the first save of a new document
// whose tracks are all in memory (every byte of the package written). The package writer alone
// after one edit is BM_SaveAfterOneEdit of bench_PackageBench: run both in one session for the
// reference; the writer alone on the new document is measured here.
#include "bench/src/core/data/PackageGenerator.h"

#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/DocumentType.h"
#include "src/app/StartUp.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>

namespace {

constexpr int kActivities = 5000;

void registerDocumentTypes(TarvikDocumentController& controller)
{
    QFile types(QStringLiteral(TARVIK_SOURCE_DIR "/resources/DocumentTypes.json"));
    types.open(QIODevice::ReadOnly);
    for (const platform::DocumentType& type : platform::documentTypesFromJSON(types.readAll()))
        controller.registerDocumentType(type, [] { return std::make_shared<TarvikDocument>(); });
}

// A working copy of the generated package, opened through the document controller.
struct WorkingDocument {
    WorkingDocument()
    {
        registerDocumentTypes(controller);
        path = folder.filePath(QStringLiteral("Work.tarvik5"));
        const QString original = tarvik::bench::syntheticPackage(kActivities);
        if (!platform::FileWrapper::fromPath(original)->writeToPath(path, nullptr, true))
            qFatal("cannot copy the benchmark package");
        bool done = false;
        controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), false,
                                                 [&](platform::Document* opened, bool, const platform::DocumentResult&) {
                                                     if (opened)
                                                         document = std::dynamic_pointer_cast<TarvikDocument>(opened->shared_from_this());
                                                     done = true;
                                                 });
        runUntil(done);
        if (!document || document->tarvikData()->activities().size() != kActivities)
            qFatal("the benchmark document did not open whole");
    }
    ~WorkingDocument()
    {
        if (document)
            document->close();
        platform::MainQueue::drain();
    }
    static void runUntil(const bool& done)
    {
        while (!done) {
            platform::MainQueue::drain();
            QThread::usleep(50);
        }
    }
    // The Save command's path: the save sequence, the platform's asynchronous save, the write.
    bool save(const QUrl& url, platform::SaveOperation operation)
    {
        bool done = false;
        bool saved = false;
        document->saveToURL(url, kTarvikCurrentDocumentType, operation, [&](const platform::DocumentResult& result) {
            saved = !result;
            done = true;
        });
        runUntil(done);
        return saved;
    }
    void edit(qint64 step)
    {
        platform::UndoManager& undo = *document->undoManager();
        undo.beginUndoGrouping();
        document->tarvikData()->activities().at(qsizetype(step * 977 % kActivities))->setNotes(QStringLiteral("Edited %1").arg(step));
        undo.endUndoGrouping();
        document->updateChangeCount(platform::DocumentChange::Done);
    }

    TarvikDocumentController controller;
    QTemporaryDir folder;
    QString path;
    std::shared_ptr<TarvikDocument> document;
};

void BM_DocumentSaveAfterOneEdit(benchmark::State& state)
{
    WorkingDocument work;
    qint64 step = 0;
    quint64 written = 0;
    for (auto _ : state) {
        work.edit(step++);
        const quint64 before = platform::FileWrapper::diskWriteCount();
        if (!work.save(work.document->fileURL(), platform::SaveOperation::Save)) {
            state.SkipWithError("the save failed");
            break;
        }
        written = platform::FileWrapper::diskWriteCount() - before;
    }
    const TarvikData::Ref reopened = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(work.path),
                                                                           QUrl::fromLocalFile(work.path), false, true);
    if (!reopened || reopened->activities().at(qsizetype((step - 1) * 977 % kActivities))->notes() != QStringLiteral("Edited %1").arg(step - 1))
        state.SkipWithError("the edit did not reach the disk");
    state.counters["files_written"] = double(written);
}
BENCHMARK(BM_DocumentSaveAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Save As to a new place: every file of the package is written or linked there anew.
void BM_DocumentWholeSaveToANewPlace(benchmark::State& state)
{
    WorkingDocument work;
    qint64 step = 0;
    for (auto _ : state) {
        work.edit(step);
        const QUrl target = QUrl::fromLocalFile(work.folder.filePath(QStringLiteral("Copy%1.tarvik5").arg(step++)));
        if (!work.save(target, platform::SaveOperation::SaveAs)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    const QString last = work.document->fileURL().toLocalFile();
    const TarvikData::Ref reopened =
        TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(last), QUrl::fromLocalFile(last), false, true);
    if (!reopened || reopened->activities().size() != kActivities)
        state.SkipWithError("the new package is not whole");
}
BENCHMARK(BM_DocumentWholeSaveToANewPlace)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A new, never saved document holding the generated activities with their tracks in memory,
// as after importing them into an empty document.
struct NewDocument {
    NewDocument()
    {
        registerDocumentTypes(controller);
        document = std::dynamic_pointer_cast<TarvikDocument>(
            controller.makeUntitledDocumentOfType(kTarvikCurrentDocumentType, nullptr));
        if (!document)
            qFatal("cannot make a new document");
        TarvikData::ActivityList activities;
        for (int i = 0; i < kActivities; ++i) {
            const double start = 600000000.0 + i * 86400.0;
            auto activity = Activity::activityWithTrack(
                tarvik::bench::syntheticTrack(tarvik::bench::syntheticPointCount(i), start, i));
            activity->setDate(platform::Date(start));
            activity->setActivityTypeId(QStringLiteral("Running"));
            activity->setNotes(QStringLiteral("New %1").arg(i));
            activities.append(activity);
        }
        document->tarvikData()->addActivitiesNotUndoable(activities);
        document->updateChangeCount(platform::DocumentChange::Done);
    }
    ~NewDocument()
    {
        document->close();
        platform::MainQueue::drain();
    }
    TarvikDocumentController controller;
    std::shared_ptr<TarvikDocument> document;
};

// What the package at `path` lacks of the new document (every activity, the last one's notes,
// point count and track file), or null.
const char* lackOfTheNewDocument(const QString& path)
{
    const TarvikData::Ref reopened =
        TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(path), QUrl::fromLocalFile(path), false, true);
    if (!reopened)
        return "the new package does not open";
    if (reopened->activities().size() != kActivities)
        return "the new package lacks activities";
    for (const auto& activity : reopened->activities()) {
        if (activity->notes() != QStringLiteral("New %1").arg(kActivities - 1))
            continue;
        if (activity->numberOfTrackPoints() != tarvik::bench::syntheticPointCount(kActivities - 1))
            return "the new package lacks track points";
        const platform::FileWrapperRef track = reopened->trackWrapperForUniqueId(activity->uniqueId());
        const std::optional<QByteArray> contents = track ? track->regularFileContents() : std::nullopt;
        return contents && !contents->isEmpty() ? nullptr : "the new package lacks a track file";
    }
    return "the new package lacks the last activity";
}

// Times `save` on a new document per iteration (building it is not timed); `save` answers
// why it failed, or null.
void timeFirstSaves(benchmark::State& state, const std::function<const char*(NewDocument&, const QString&)>& save)
{
    QTemporaryDir folder;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<NewDocument> work;
        work.emplace();
        const QString path = folder.filePath(QStringLiteral("New%1.tarvik5").arg(run++));
        state.ResumeTiming();
        const char* failure = save(*work, path);
        state.PauseTiming();
        if (!failure)
            failure = lackOfTheNewDocument(path);
        work.reset();
        QDir(path).removeRecursively();
        state.ResumeTiming();
        if (failure) {
            state.SkipWithError(failure);
            break;
        }
    }
}

// The first save of the new document: Save As from an untitled document, through the document.
void BM_DocumentFirstSaveOfANewDocument(benchmark::State& state)
{
    timeFirstSaves(state, [](NewDocument& work, const QString& path) -> const char* {
        bool done = false;
        bool saved = false;
        work.document->saveToURL(QUrl::fromLocalFile(path), kTarvikCurrentDocumentType, platform::SaveOperation::SaveAs,
                                 [&](const platform::DocumentResult& result) {
                                     saved = !result;
                                     done = true;
                                 });
        WorkingDocument::runUntil(done);
        if (!saved)
            return "the save failed";
        return work.document->fileURL().toLocalFile() == path ? nullptr : "the document did not move to its file";
    });
}
BENCHMARK(BM_DocumentFirstSaveOfANewDocument)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Reference: the package writer alone on the same new document's data.
void BM_WriterAloneFirstSaveOfANewDocument(benchmark::State& state)
{
    timeFirstSaves(state, [](NewDocument& work, const QString& path) -> const char* {
        TarvikData& data = *work.document->tarvikData();
        const bool written = data.documentFileWrapper(false, false)->writeToPath(path);
        data.didCompleteSaveOperationSuccessfully(written);
        return written ? nullptr : "the write failed";
    });
}
BENCHMARK(BM_WriterAloneFirstSaveOfANewDocument)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { startUpLibraries(); });
}

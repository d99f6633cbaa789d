// A document killed while it saves: a helper run of this program opens a 2,000-activity
// package as the application's document and saves it through the platform's asynchronous
// Save again and again, an edit before each save, while the test kills it at random moments.
// After every kill the package must open with the activities of a completed save, each
// summary the completed or the pending one, and nothing of a completed save lost.

#include "tests/src/app/DocumentFixture.h"

#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <csignal>
#include <random>

namespace tarvik::test {
namespace {

// The variable both marks a helper run and names its working folder.
const char* const kSaverFolderVariable = "TARVIK_DOCUMENT_SAVER_FOLDER";
constexpr int kActivities = 2000;

// One save as the saver records it: its number and each activity's notes by id.
struct SaveRecord {
    // -1 means no record. It is what read() gives for a missing file or an empty first line.
    qint64 generation = -1;
    QMap<QString, QString> notesById;

    static SaveRecord of(qint64 generation, const TarvikData& data)
    {
        SaveRecord record{generation, {}};
        for (const auto& activity : data.activities())
            record.notesById.insert(activity->uniqueId(), activity->notes().value_or(QString()));
        return record;
    }
    // The first line is the generation. Each later line is an id, a space, and the notes, split at
    // the first space only so notes may hold spaces. For example, "abc g5-2" gives id "abc" and
    // notes "g5-2".
    static SaveRecord read(const QString& path)
    {
        SaveRecord record;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return record;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        record.generation = lines.value(0).isEmpty() ? -1 : lines.at(0).toLongLong();
        for (qsizetype i = 1; i < lines.size(); ++i)
            record.notesById.insert(lines.at(i).section(u' ', 0, 0), lines.at(i).section(u' ', 1));
        return record;
    }
    void write(const QString& path) const
    {
        QStringList lines{QString::number(generation)};
        for (auto it = notesById.begin(); it != notesById.end(); ++it)
            lines << it.key() + u' ' + it.value();
        // QSaveFile replaces the record only on commit, so a kill leaves either the old record
        // whole or the new one.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(lines.join(u'\n').toUtf8());
            file.commit();
        }
    }
};

using DocumentSaverHelper = DocumentReadWrite;

// Not a test of its own: the program the kill test starts and kills.
TEST_F(DocumentSaverHelper, SavesThroughTheDocumentUntilKilled)
{
    const QString work = qEnvironmentVariable(kSaverFolderVariable);
    if (work.isEmpty())
        GTEST_SKIP() << "started by DocumentKill only";
    const QString package = work + QStringLiteral("/Log.tarvik5");
    const QString completedPath = work + QStringLiteral("/completed");
    const QString pendingPath = work + QStringLiteral("/pending");
    // Only a first run, with no completed record yet, writes the 2,000-activity package. Later
    // runs reopen whatever the previous kill left behind.
    if (SaveRecord::read(completedPath).generation < 0) {
        TarvikData::Ref made = TarvikData::makeNew();
        TarvikData::ActivityList activities;
        for (int i = 0; i < kActivities; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setActivityTypeId(QStringLiteral("Running"));
            activity->setDistance(1000.0 + i);
            activities.append(activity);
        }
        made->addActivitiesNotUndoable(activities);
        ASSERT_TRUE(made->documentFileWrapper(false, false)->writeToPath(package));
    }
    Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    TarvikDocument& document = *opened.document;
    TarvikData& data = *document.tarvikData();
    // The generation goes on from the last completed record. On a first run that gives max(-1, 0)
    // + 1 = 1, and the freshly opened state is recorded as completed at once.
    qint64 generation = std::max<qint64>(SaveRecord::read(completedPath).generation, 0) + 1;
    SaveRecord::of(generation, data).write(completedPath);

    std::mt19937 random{quint32(QRandomGenerator::global()->generate())};
    for (;;) {
        ++generation;
        // kind is 0 to 19. Kind 19 makes 21 to 30 edits and the others 1 to 4. Kinds 0 to 2 also
        // add an activity, and kinds 3 to 5 remove a random one.
        const int kind = int(random() % 20);
        // Now and then a long save, whose package is built while the main thread goes on.
        const int edits = kind == 19 ? 21 + int(random() % 10) : 1 + int(random() % 4);
        for (int i = 0; i < edits; ++i)
            data.activities().at(qsizetype(random() % data.activities().size()))->setNotes(QStringLiteral("g%1-%2").arg(generation).arg(i));
        if (kind < 3) {
            auto added = std::make_shared<Activity>();
            added->setActivityTypeId(QStringLiteral("Running"));
            added->setNotes(QStringLiteral("new g%1").arg(generation));
            data.addActivity(added);
        } else if (kind < 6) {
            data.removeActivities({data.activities().at(qsizetype(random() % data.activities().size()))});
        }
        document.updateChangeCount(platform::DocumentChange::Done);
        // The pending record is written before the save starts and the completed one only after it
        // succeeds. A pending generation newer than the completed one means the kill came during a
        // save.
        SaveRecord::of(generation, data).write(pendingPath);
        bool done = false;
        platform::DocumentResult outcome;
        document.saveDocument([&](const platform::DocumentResult& result) {
            outcome = result;
            done = true;
        });
        // The asynchronous save finishes on the main queue, so the loop keeps draining until the
        // callback runs.
        while (!done) {
            platform::MainQueue::drain();
            QThread::usleep(200);
        }
        ASSERT_FALSE(outcome) << outcome->localizedDescription().toStdString();
        SaveRecord::of(generation, data).write(completedPath);
    }
}

TEST(DocumentKill, ThePackageSurvivesKillsAtAnyMomentOfTheDocumentsSaves)
{
    // TARVIK_DOCUMENT_KILLS sets the round count when present. Otherwise CI runs 5 rounds and
    // other runs 100.
    const int rounds = qEnvironmentVariableIsSet("TARVIK_DOCUMENT_KILLS") ? qEnvironmentVariableIntValue("TARVIK_DOCUMENT_KILLS")
                       : qEnvironmentVariableIsSet("CI")                    ? 5
                                                                            : 100;
    QTemporaryDir folder;
    const QString work = folder.path();
    // The fixed seed repeats the kill delays from run to run. The helper's own random edits still
    // differ.
    std::mt19937 random{20261213u};
    int killsDuringSaves = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const qint64 startGeneration = SaveRecord::read(work + QStringLiteral("/completed")).generation;
        QProcess saver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kSaverFolderVariable), work);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The saver's own temporary folders, which a kill leaves behind, go with the test's.
        QDir(work).mkpath(QStringLiteral("tmp"));
        // Pointing TMPDIR into the work folder keeps the helper's temporary files inside the
        // test's folder.
        environment.insert(QStringLiteral("TMPDIR"), work + QStringLiteral("/tmp"));
        saver.setProcessEnvironment(environment);
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.setStandardOutputFile(QProcess::nullDevice());
        // The helper is this same test program, filtered down to the saver test.
        saver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DocumentSaverHelper.SavesThroughTheDocumentUntilKilled")});
        ASSERT_TRUE(saver.waitForStarted());
        // Once it has opened the document and completed a save, kill it somewhere in the next ones.
        QElapsedTimer waited;
        waited.start();
        // The kill waits until the completed generation passes max(start, 0) + 1, meaning a save
        // after the opening record. For example, a first round starting at -1 waits for generation
        // 2. The wait also ends after 180 seconds or if the helper exits.
        while (SaveRecord::read(work + QStringLiteral("/completed")).generation <= std::max<qint64>(startGeneration, 0) + 1
               && waited.elapsed() < 180000 && saver.state() == QProcess::Running)
            QThread::msleep(2);
        ASSERT_GT(SaveRecord::read(work + QStringLiteral("/completed")).generation, std::max<qint64>(startGeneration, 0) + 1)
            << "the saver did not get going";
        // The kill lands a random 0 to 60 milliseconds later, somewhere in a later save.
        QThread::usleep(random() % 60000);
        ::kill(pid_t(saver.processId()), SIGKILL);
        saver.waitForFinished();
        // A crash exit shows the helper was killed and did not end on its own.
        ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit);

        const SaveRecord completed = SaveRecord::read(work + QStringLiteral("/completed"));
        const SaveRecord pending = SaveRecord::read(work + QStringLiteral("/pending"));
        const bool pendingUnderWay = pending.generation > completed.generation;
        killsDuringSaves += pendingUnderWay ? 1 : 0;
        LogCapture log;
        platform::Error error;
        const QString package = work + QStringLiteral("/Log.tarvik5");
        const TarvikData::Ref opened = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(package, &error),
                                                                             QUrl::fromLocalFile(package), false, true, &error);
        ASSERT_TRUE(opened) << error.localizedDescription().toStdString();
        for (const auto& activity : opened->activities()) {
            const QString id = activity->uniqueId();
            const QString notes = activity->notes().value_or(QString());
            // Each activity read back must carry its notes from the completed save, or from the
            // pending save if one was under way.
            const bool asCompleted = completed.notesById.contains(id) && completed.notesById.value(id) == notes;
            const bool asPending = pendingUnderWay && pending.notesById.contains(id) && pending.notesById.value(id) == notes;
            EXPECT_TRUE(asCompleted || asPending) << id.toStdString() << " " << notes.toStdString();
        }
        for (auto it = completed.notesById.begin(); it != completed.notesById.end(); ++it) {
            // An activity of the completed save may be absent only when the pending save had
            // removed it.
            if (!opened->activityWithId(it.key())) {
                EXPECT_TRUE(pendingUnderWay && !pending.notesById.contains(it.key())) << "lost " << it.key().toStdString();
            }
        }
        // A reading that logged damage fails the round, even if every activity matched.
        for (const QString& line : log.lines)
            EXPECT_FALSE(line.contains(QStringLiteral("corrupt")) || line.contains(QStringLiteral("could not")) ||
                         line.contains(QStringLiteral("Exception")))
                << line.toStdString();
        // Each round starts from the package the previous kill left, so rounds stop after the
        // first failure.
        if (HasFailure())
            break;
    }
    // The first number is the count of rounds, one kill per round.
    std::printf("%d kills of the document's saves, %d of them while a save was under way\n", rounds, killsDuringSaves);
}

} // namespace
} // namespace tarvik::test

// Crash safety: a helper process saves a package again and again while the test kills it at
// random moments; after every kill the package must open with the last completed save's
// activities, each with its previous or its new summary, and no file cut short.
#include "PackageTestSupport.h"

#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <csignal>
#include <random>

namespace tarvik::test {
namespace {

const char* const kSaverFolderVariable = "TARVIK_PACKAGE_SAVER_FOLDER";

// A save's outcome as the saver records it: where the package is and each activity's notes.
struct SaveRecord {
    qint64 generation = -1;
    QString location;
    QMap<QString, QString> notesById;

    QByteArray text() const
    {
        QStringList lines{QString::number(generation), location};
        for (auto it = notesById.begin(); it != notesById.end(); ++it)
            lines << it.key() + ' ' + it.value();
        return lines.join('\n').toUtf8();
    }
    static SaveRecord read(const QString& path)
    {
        SaveRecord record;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return record;
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        if (lines.size() < 2)
            return record;
        record.generation = lines.at(0).toLongLong();
        record.location = lines.at(1);
        for (qsizetype i = 2; i < lines.size(); ++i)
            record.notesById.insert(lines.at(i).section(' ', 0, 0), lines.at(i).section(' ', 1));
        return record;
    }
    void write(const QString& path) const
    {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text());
            file.commit();
        }
    }
};

class PackageSaverHelper : public PackageTest {
protected:
    SaveRecord recordOf(qint64 generation, const QString& location) const
    {
        SaveRecord record{generation, location, {}};
        for (const auto& activity : data->activities())
            record.notesById.insert(activity->uniqueId(), activity->notes().value_or(QString()));
        return record;
    }
};

// Not a test of its own: the program the kill test starts and kills.
TEST_F(PackageSaverHelper, SavesUntilKilled)
{
    const QString work = qEnvironmentVariable(kSaverFolderVariable);
    if (work.isEmpty())
        GTEST_SKIP() << "started by PackageKill only";
    const QString completedPath = work + "/completed";
    const QString pendingPath = work + "/pending";
    const QStringList locations{work + "/First.tarvik5", work + "/Second.tarvik5"};
    SaveRecord completed = SaveRecord::read(completedPath);
    QString location = completed.location;
    if (completed.generation < 0) {
        location = locations.at(0);
        for (int i = 0; i < 30; ++i)
            addActivityWithTrack(200 + i * 10, 700000000.0 + i * 86400.0);
        ASSERT_TRUE(save(location));
    } else {
        data = open(location);
        ASSERT_TRUE(data);
    }
    qint64 generation = completed.generation + 1;
    recordOf(generation, location).write(completedPath);

    std::mt19937 random{quint32(QRandomGenerator::global()->generate())};
    for (;;) {
        ++generation;
        const int kind = int(random() % 20);
        QString target = location;
        act([&] {
            const int edits = 1 + int(random() % 4);
            for (int i = 0; i < edits && !data->activities().isEmpty(); ++i) {
                const auto& activity = data->activities().at(qsizetype(random() % data->activities().size()));
                activity->setNotes(QStringLiteral("g%1-%2").arg(generation).arg(i));
            }
        });
        if (kind < 4)
            addActivityWithTrack(100 + int(random() % 900), 700000000.0 + double(random() % 100000) * 60.0);
        if (kind >= 4 && kind < 7 && data->activities().size() > 10)
            act([&] { data->removeActivities({data->activities().at(qsizetype(random() % data->activities().size()))}); });
        if (kind == 19) {
            // Save as: the whole package to the other place.
            target = locations.at(location == locations.at(0) ? 1 : 0);
            data->invalidateFileWrappers();
        }
        recordOf(generation, target).write(pendingPath);
        ASSERT_TRUE(save(target));
        location = target;
        recordOf(generation, location).write(completedPath);
    }
}

class PackageKill : public PackageTest {};

TEST_F(PackageKill, APackageSurvivesKillsAtAnyMomentOfItsSaves)
{
    const int rounds = qEnvironmentVariableIsSet("TARVIK_PACKAGE_KILLS") ? qEnvironmentVariableIntValue("TARVIK_PACKAGE_KILLS")
                       : qEnvironmentVariableIsSet("CI")                   ? 15
                                                                           : 100;
    const QString work = folder.path();
    std::mt19937 random{20261213u};
    int killsDuringSaves = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const qint64 startGeneration = SaveRecord::read(work + "/completed").generation;
        QProcess saver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kSaverFolderVariable, work);
        saver.setProcessEnvironment(environment);
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.setStandardOutputFile(QProcess::nullDevice());
        saver.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PackageSaverHelper.SavesUntilKilled"});
        ASSERT_TRUE(saver.waitForStarted());
        // Wait until it has opened the package and saved once more, then kill it mid-way.
        QElapsedTimer waited;
        waited.start();
        while (SaveRecord::read(work + "/completed").generation <= startGeneration + 1 && waited.elapsed() < 120000
               && saver.state() == QProcess::Running)
            QThread::msleep(2);
        ASSERT_GT(SaveRecord::read(work + "/completed").generation, startGeneration + 1) << "the saver did not get going";
        QThread::usleep(random() % 40000);
        ::kill(pid_t(saver.processId()), SIGKILL);
        saver.waitForFinished();
        ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit);

        const SaveRecord completed = SaveRecord::read(work + "/completed");
        const SaveRecord pending = SaveRecord::read(work + "/pending");
        const bool pendingHere = pending.location == completed.location && pending.generation > completed.generation;
        killsDuringSaves += pendingHere ? 1 : 0;
        LogCapture log;
        platform::Error error;
        auto opened = open(completed.location, &error);
        ASSERT_TRUE(opened) << error.localizedDescription().toStdString();
        for (const auto& activity : opened->activities()) {
            const QString id = activity->uniqueId();
            const QString notes = activity->notes().value_or(QString());
            const bool asCompleted = completed.notesById.contains(id) && completed.notesById.value(id) == notes;
            const bool asPending = pendingHere && pending.notesById.contains(id) && pending.notesById.value(id) == notes;
            EXPECT_TRUE(asCompleted || asPending) << id.toStdString() << " " << notes.toStdString();
            const TrackRef track = activity->trackOrLoadedTrackData();
            ASSERT_TRUE(track) << id.toStdString();
            EXPECT_EQ(qint64(track->size()), activity->numberOfTrackPoints());
        }
        for (auto it = completed.notesById.begin(); it != completed.notesById.end(); ++it) {
            if (!opened->activityWithId(it.key())) {
                EXPECT_TRUE(pendingHere && !pending.notesById.contains(it.key())) << "lost " << it.key().toStdString();
            }
        }
        for (const QString& line : log.lines)
            EXPECT_FALSE(line.contains("damaged") || line.contains("Exception") || line.contains("corrupt"))
                << line.toStdString();
        if (HasFatalFailure() || HasFailure())
            break;
    }
    std::printf("%d kills, %d of them while a save was under way\n", rounds, killsDuringSaves);
}

} // namespace
} // namespace tarvik::test

// Crash safety: a helper process saves a package again and again while the test kills it at
// random moments; after every kill the package must open with the last completed save's
// activities, each whole in its previous or its new state (summary and track alike: edits
// trim tracks and change points), no file cut short and no staging folder left behind. The
// same again where folders cannot be exchanged in one step.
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
// Set: the saver replaces packages as on a file system without an atomic exchange of folders.
const char* const kNoExchangeVariable = "TARVIK_PACKAGE_SAVER_NO_EXCHANGE";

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

// What of an activity's track the kill test compares with its summary: point count and heart rates.
QString trackStateOf(const Track& track)
{
    qint64 heartrates = 0;
    for (const TrackPoint& point : track)
        heartrates += point.heartrate().integerValue();
    return QStringLiteral("%1/%2").arg(track.size()).arg(heartrates);
}

// An activity as the saver records it and the test finds it: summary notes, then its track.
QString stateOf(const QString& notes, const QString& trackState)
{
    return notes + ' ' + trackState;
}

class PackageSaverHelper : public PackageTest {
protected:
    SaveRecord recordOf(qint64 generation, const QString& location)
    {
        SaveRecord record{generation, location, {}};
        for (const auto& activity : data->activities()) {
            if (!trackStates.contains(activity->uniqueId())) {
                const TrackRef track = activity->trackOrLoadedTrackData();
                trackStates.insert(activity->uniqueId(), track ? trackStateOf(*track) : QString());
            }
            record.notesById.insert(activity->uniqueId(),
                                    stateOf(activity->notes().value_or(QString()), trackStates.value(activity->uniqueId())));
        }
        return record;
    }

    // A trim or a point edit, with new notes: summary and track change in the same save.
    void editTrack(Activity& activity, std::mt19937& random, const QString& notes)
    {
        activity.prepareForTrackEditing();
        const qint64 count = activity.numberOfTrackPoints();
        act([&] {
            switch (random() % 3) {
            case 0:
                activity.trimTrackBefore(1 + qint64(random() % 5));
                break;
            case 1:
                activity.trimTrackAfter(count - 2 - qint64(random() % 5));
                break;
            default:
                for (int i = 0; i < 3; ++i)
                    activity.modifyTrackPoint(qint64(random() % count), QStringLiteral("heartrate"), 100 + int(random() % 90));
            }
            activity.setNotes(notes);
        });
        const TrackRef track = activity.trackOrLoadedTrackData();
        trackStates.insert(activity.uniqueId(), track ? trackStateOf(*track) : QString());
        activity.finalizeTrackEdits();
    }

    QMap<QString, QString> trackStates;
};

// Not a test of its own: the program the kill test starts and kills.
TEST_F(PackageSaverHelper, SavesUntilKilled)
{
    const QString work = qEnvironmentVariable(kSaverFolderVariable);
    if (work.isEmpty())
        GTEST_SKIP() << "started by PackageKill only";
    platform::FileWrapper::setAtomicExchangeUnavailable(qEnvironmentVariableIsSet(kNoExchangeVariable));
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
        if (kind >= 7 && kind < 13) {
            const auto activity = data->activities().at(qsizetype(random() % data->activities().size()));
            if (activity->numberOfTrackPoints() > 30)
                editTrack(*activity, random, QStringLiteral("g%1-track").arg(generation));
        }
        if (kind < 4)
            addActivityWithTrack(100 + int(random() % 900), 700000000.0 + double(random() % 100000) * 60.0);
        if (kind >= 4 && kind < 7 && data->activities().size() > 10)
            act([&] { data->removeActivities({data->activities().at(qsizetype(random() % data->activities().size()))}); });
        if (kind == 19 || (qEnvironmentVariableIsSet(kNoExchangeVariable) && kind >= 16)) {
            // Save as: the whole package to the other place.
            target = locations.at(location == locations.at(0) ? 1 : 0);
            data->invalidateFileWrappers();
        }
        recordOf(generation, target).write(pendingPath);
        ASSERT_TRUE(save(target));
        location = target;
        recordOf(generation, location).write(completedPath);
        if (kind == 15) {
            // As the document does on closing: the preferences part alone.
            const platform::FileWrapperRef preferences = data->preferencesFileWrapper();
            ASSERT_TRUE(preferences->writeToPath(location + "/" + preferences->preferredFilename()));
        }
    }
}

class PackageKill : public PackageTest {
protected:
    void survivesKills(bool withoutExchange);
};

TEST_F(PackageKill, APackageSurvivesKillsAtAnyMomentOfItsSaves)
{
    survivesKills(false);
}

TEST_F(PackageKill, APackageSurvivesKillsWhereFoldersCannotBeExchanged)
{
    survivesKills(true);
}

void PackageKill::survivesKills(bool withoutExchange)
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
        if (withoutExchange)
            environment.insert(kNoExchangeVariable, "1");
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
            const TrackRef track = activity->trackOrLoadedTrackData();
            ASSERT_TRUE(track) << id.toStdString();
            const QString notes = stateOf(activity->notes().value_or(QString()), trackStateOf(*track));
            const bool asCompleted = completed.notesById.contains(id) && completed.notesById.value(id) == notes;
            const bool asPending = pendingHere && pending.notesById.contains(id) && pending.notesById.value(id) == notes;
            EXPECT_TRUE(asCompleted || asPending) << id.toStdString() << " " << notes.toStdString();
            EXPECT_EQ(qint64(track->size()), activity->numberOfTrackPoints());
        }
        for (auto it = completed.notesById.begin(); it != completed.notesById.end(); ++it) {
            if (!opened->activityWithId(it.key())) {
                EXPECT_TRUE(pendingHere && !pending.notesById.contains(it.key())) << "lost " << it.key().toStdString();
            }
        }
        // Saves cut off leave nothing behind once the package is opened again.
        const QString name = QFileInfo(completed.location).fileName();
        EXPECT_EQ(QDir(work).entryList({"." + name + ".saving-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
        EXPECT_EQ(QDir(completed.location).entryList({".*.saving-*", ".saving-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
        // A save as cut off leaves a whole package at its path, old or new.
        if (pending.generation > completed.generation && pending.location != completed.location
            && QFileInfo::exists(pending.location)) {
            auto other = open(pending.location, &error);
            ASSERT_TRUE(other) << error.localizedDescription().toStdString();
            for (const auto& activity : other->activities()) {
                const TrackRef track = activity->trackOrLoadedTrackData();
                ASSERT_TRUE(track);
                EXPECT_EQ(qint64(track->size()), activity->numberOfTrackPoints());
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

/*
 * Tests the file-backed defaults store: values set through the typed setters come back with their
 * property-list types in a fresh instance on the same path. Registered defaults stay in memory
 * only, and the typed getters convert values or fall back to zero. Writes are deferred: the
 * changes of one main-queue turn are written together when MainQueue::drain runs that turn, and
 * other instances on the same path see them while they are pending. The fixture gives each test a
 * temporary folder and collects log lines, which several tests count or check. Other tests start
 * this same binary as a child process to show what a kill loses, and read other domains' files
 * beside the standard one.
 */
#include "platform/core/Date.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/archive/PropertyList.h"
#include "platform/archive/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QPointF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Each test gets its own temporary folder; m_log collects every log line so that a test can check
// whether an error was reported.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The sink captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        setLogSink([this](const QString& line) { m_log += line; });
    }
    void TearDown() override { setLogSink({}); }

    // The sub folder does not exist at first, so the first write has to create it.
    QString path() const { return m_folder.filePath(QStringLiteral("sub/Defaults.plist")); }

    QTemporaryDir m_folder;
    QStringList m_log;
};

} // namespace

TEST_F(UserDefaultsTest, ValuesComeBackWithTheirTypesInANewInstance)
{
    const QVariantMap nested{{QStringLiteral("inner"), QVariantList{1, 2.5, QStringLiteral("x")}}};
    const QDateTime when = QDateTime::fromString(QStringLiteral("2024-03-01T10:00:00Z"), Qt::ISODate);
    QVariantMap inMemory;
    {
        // This instance lives only in this block, and inMemory keeps its persistent domain for the
        // comparison at the end.
        UserDefaults defaults(path());
        defaults.setBool(true, QStringLiteral("flag"));
        defaults.setInteger(Q_INT64_C(1) << 40, QStringLiteral("big"));
        // A plain int, expected back as LongLong.
        defaults.setObject(7, QStringLiteral("int"));
        // A whole 2.0 set as a double must still read back as Double.
        defaults.setDouble(2.0, QStringLiteral("wholeDouble"));
        defaults.setObject(QStringLiteral("text \u00e9"), QStringLiteral("text"));
        defaults.setObject(QByteArray("\x00\x01", 2), QStringLiteral("data"));
        defaults.setObject(nested, QStringLiteral("dict"));
        // A QStringList is expected back as a QVariantList.
        defaults.setObject(QStringList{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("names"));
        // A QDateTime is expected back as a Date equal to Date::fromDateTime(when).
        defaults.setObject(when, QStringLiteral("when"));
        inMemory = defaults.persistentDomain();
    }
    // A separate instance on the same path reads what the first one stored.
    UserDefaults reread(path());
    const struct {
        const char* key;
        int type;
    } types[] = {
        {"flag", QMetaType::Bool},          {"big", QMetaType::LongLong},   {"int", QMetaType::LongLong},
        {"wholeDouble", QMetaType::Double}, {"text", QMetaType::QString},   {"data", QMetaType::QByteArray},
        {"dict", QMetaType::QVariantMap},   {"names", QMetaType::QVariantList}, {"when", qMetaTypeId<Date>()},
    };
    for (const auto& t : types)
        EXPECT_EQ(reread.objectForKey(QString::fromLatin1(t.key)).typeId(), t.type) << t.key;
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("flag")));
    EXPECT_EQ(reread.integerForKey(QStringLiteral("big")), Q_INT64_C(1) << 40);
    EXPECT_EQ(reread.stringForKey(QStringLiteral("text")), QStringLiteral("text \u00e9"));
    EXPECT_EQ(reread.dataForKey(QStringLiteral("data")), QByteArray("\x00\x01", 2));
    EXPECT_EQ(reread.dictionaryForKey(QStringLiteral("dict")), nested);
    EXPECT_EQ(reread.stringArrayForKey(QStringLiteral("names")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(reread.objectForKey(QStringLiteral("when")).value<Date>(), Date::fromDateTime(when));
    // In memory the first instance held the same types as the file gives back.
    EXPECT_EQ(reread.persistentDomain(), inMemory);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAreNeverWritten)
{
    {
        UserDefaults defaults(path());
        // Registered values answer the getters but are kept apart from the persistent domain.
        defaults.registerDefaults({{QStringLiteral("unitOptions"), 1982}, {QStringLiteral("name"), QStringLiteral("x")}});
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("unitOptions")), 1982);
        defaults.setObject(QStringLiteral("stored"), QStringLiteral("name"));
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("name")), QStringLiteral("stored"));
        // dictionaryRepresentation includes registered values as well as stored ones.
        EXPECT_EQ(defaults.dictionaryRepresentation().value(QStringLiteral("unitOptions")).toInt(), 1982);
        // Removing the stored value uncovers the registered one.
        defaults.setObject(QVariant(), QStringLiteral("name"));
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("name")), QStringLiteral("x"));
        // The only stored key left when the block ends.
        defaults.setBool(false, QStringLiteral("written"));
    }
    UserDefaults reread(path());
    // Neither registered key reached the file, and name was removed again.
    EXPECT_EQ(reread.persistentDomain().keys(), QStringList{QStringLiteral("written")});
    EXPECT_FALSE(reread.objectForKey(QStringLiteral("unitOptions")).isValid());
}

TEST_F(UserDefaultsTest, TypedGettersConvertAndDefaultToZero)
{
    UserDefaults defaults(path());
    // Every value here is registered and none is stored, so the file is never written.
    defaults.registerDefaults({
        {QStringLiteral("yes"), QStringLiteral("YES")},   {QStringLiteral("true"), QStringLiteral("true")},
        {QStringLiteral("one"), QStringLiteral("1")},     {QStringLiteral("no"), QStringLiteral("NO")},
        {QStringLiteral("half"), 0.5},                    {QStringLiteral("pi"), 3.75},
        {QStringLiteral("numText"), QStringLiteral(" 42.5km")}, {QStringLiteral("list"), QVariantList{1, QStringLiteral("a")}},
    });
    // The texts YES, true and 1 read as true, NO reads as false, and a number such as 0.5 reads as
    // true.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("yes")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("true")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("one")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("no")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("half")));
    // 3.75 is cut to 3, not rounded to 4.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("pi")), 3);
    // Leading spaces are skipped, and reading stops at the first character that is no part of the
    // number: 42 as an integer, 42.5 as a double.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("numText")), 42);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("numText")), 42.5);
    // Numbers convert to their text form.
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("pi")), QStringLiteral("3.75"));
    EXPECT_TRUE(defaults.stringArrayForKey(QStringLiteral("list")).isEmpty()); // not all texts
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("list")).size(), 2);
    // A list is no dictionary, so an empty map comes back.
    EXPECT_TRUE(defaults.dictionaryForKey(QStringLiteral("list")).isEmpty());

    const QString absent = QStringLiteral("absent");
    EXPECT_FALSE(defaults.boolForKey(absent));
    EXPECT_EQ(defaults.integerForKey(absent), 0);
    EXPECT_EQ(defaults.doubleForKey(absent), 0);
    // Missing text and missing data come back null, not merely empty.
    EXPECT_TRUE(defaults.stringForKey(absent).isNull());
    EXPECT_TRUE(defaults.arrayForKey(absent).isEmpty());
    EXPECT_TRUE(defaults.dataForKey(absent).isNull());
    EXPECT_FALSE(QFile::exists(path())); // nothing stored, nothing written
}

TEST_F(UserDefaultsTest, RefusesValuesThatAreNoPropertyListValues)
{
    UserDefaults defaults(path());
    defaults.setInteger(1, QStringLiteral("kept"));
    // Both refusals return false and store nothing; the list is refused because of its QPointF
    // element.
    EXPECT_FALSE(defaults.setObject(QPointF(1, 2), QStringLiteral("point")));
    EXPECT_FALSE(defaults.setObject(QVariantList{QPointF(1, 2)}, QStringLiteral("points")));
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("point")).isValid());
    // One log line for each refused value.
    EXPECT_EQ(m_log.size(), 2);
    // A new instance reads only the integer that was set before the refusals.
    EXPECT_EQ(UserDefaults(path()).persistentDomain().keys(), QStringList{QStringLiteral("kept")});
}

TEST_F(UserDefaultsTest, AFailedWriteIsReportedAndTheValueHoldsForThisRun)
{
    // A file where the defaults' folder should be makes every write fail.
    QFile blocker(m_folder.filePath(QStringLiteral("sub")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults defaults(path());
    // setObject reports success because the value is held in memory; the write itself happens
    // later.
    EXPECT_TRUE(defaults.setObject(QStringLiteral("value"), QStringLiteral("key")));
    // Running the turn attempts the write, which fails and is logged.
    MainQueue::drain();
    EXPECT_FALSE(m_log.isEmpty());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("key")), QStringLiteral("value"));
    // synchronize reports the same failure as false.
    EXPECT_FALSE(defaults.synchronize());
}

TEST_F(UserDefaultsTest, DamagedFileIsSetAsideAndReplaced)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts with the binary magic but is otherwise no property list.
    file.write("bplist00 this is not a property list");
    file.close();

    // Reading it leaves the domain empty, renames the file with a .damaged suffix and logs the
    // problem.
    UserDefaults defaults(path());
    EXPECT_TRUE(defaults.persistentDomain().isEmpty());
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".damaged")));
    ASSERT_FALSE(m_log.isEmpty());
    defaults.setInteger(5, QStringLiteral("fresh"));
    // A new value is stored at the original path, and another instance reads it back.
    EXPECT_EQ(UserDefaults(path()).integerForKey(QStringLiteral("fresh")), 5);
}

TEST_F(UserDefaultsTest, ConcurrentReadersAndWriters)
{
    UserDefaults defaults(path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread writes only its own key, counting from 1 to 25.
        threads.emplace_back([&defaults, t] {
            const QString key = QStringLiteral("counter%1").arg(t);
            for (int i = 1; i <= 25; ++i) {
                defaults.setInteger(i, key);
                // Only this thread writes this key, so its value can never be lower than the one
                // just set.
                EXPECT_GE(defaults.integerForKey(key), i);
                // Reads the whole dictionary while the other threads are writing.
                defaults.dictionaryRepresentation();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // After the joins, every thread's last value, 25, must be seen.
    UserDefaults reread(path());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reread.integerForKey(QStringLiteral("counter%1").arg(t)), 25);
}

TEST(UserDefaultsStandard, TestRunsNeverUseTheUsersOwnFile)
{
    // The test environment supplies the standard path in TARVIK_USER_DEFAULTS, and that path must
    // not lie inside the user's configuration folder.
    const QString standard = UserDefaults::standardPath();
    EXPECT_EQ(standard, qEnvironmentVariable("TARVIK_USER_DEFAULTS"));
    EXPECT_FALSE(standard.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    EXPECT_EQ(UserDefaults::standard().path(), standard);
}

TEST_F(UserDefaultsTest, ChangesOfOneTurnAreWrittenTogetherWhenTheLoopTurns)
{
    UserDefaults defaults(path());
    // 1000 changes in one turn; removing a key that was never set adds nothing.
    for (int tile = 1; tile <= 1000; ++tile)
        defaults.setInteger(tile, QStringLiteral("mapTileCounter"));
    defaults.removeObjectForKey(QStringLiteral("absent"));
    // Nothing is written until the turn ends.
    EXPECT_FALSE(QFile::exists(path()));
    // Another instance of the file in this process reads what is pending.
    EXPECT_EQ(UserDefaults(path()).integerForKey(QStringLiteral("mapTileCounter")), 1000);
    defaults.setBool(true, QStringLiteral("flag"));
    // Draining runs the turn, and one write holds both the counter and the flag.
    MainQueue::drain();
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    // With the folder moved away, a second write would create the file at the old path again,
    // which the check below rules out.
    QDir(m_folder.path()).rename(QStringLiteral("sub"), QStringLiteral("moved"));
    // Once written, nothing is pending: the next turn writes nothing.
    MainQueue::drain();
    EXPECT_FALSE(QFile::exists(path()));
    // The single file that was written, now moved, already held the flag.
    EXPECT_TRUE(UserDefaults(m_folder.filePath(QStringLiteral("moved/Defaults.plist"))).boolForKey(QStringLiteral("flag")));
    EXPECT_FALSE(written.isEmpty());
}

namespace {
// Names of the environment variables that pass the file path and the way to end to the child
// process.
constexpr char kDefaultsWriterFile[] = "TARVIK_DEFAULTS_WRITER_FILE";
constexpr char kDefaultsWriterEnd[] = "TARVIK_DEFAULTS_WRITER_END";
} // namespace

// Not a test of its own: the program that UserDefaultsProcess starts.
TEST(UserDefaultsWriterHelper, SetsAcrossTwoTurnsThenEnds)
{
    // When the test is run directly the variable is absent, so it is skipped.
    const QString file = qEnvironmentVariable(kDefaultsWriterFile);
    if (file.isEmpty())
        GTEST_SKIP() << "started by UserDefaultsProcess only";
    UserDefaults defaults(file);
    defaults.setInteger(1, QStringLiteral("earlierTurn"));
    // Draining ends this turn, so earlierTurn is written.
    MainQueue::drain();
    // lastTurn is still pending when the process ends.
    defaults.setInteger(2, QStringLiteral("lastTurn"));
    // SIGKILL ends the process at once; otherwise the test returns and the process ends in order.
    if (qEnvironmentVariable(kDefaultsWriterEnd) == u"kill")
        ::raise(SIGKILL);
}

TEST(UserDefaultsProcess, AKillLosesOnlyTheChangesOfItsTurnAndAnOrderlyEndNone)
{
    // Runs once with a kill and once with an orderly end, each in a fresh folder.
    for (const QString& end : {QStringLiteral("kill"), QStringLiteral("end")}) {
        SCOPED_TRACE(end.toStdString());
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("Defaults.plist"));
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kDefaultsWriterFile), file);
        environment.insert(QString::fromLatin1(kDefaultsWriterEnd), end);
        writer.setProcessEnvironment(environment);
        writer.setStandardOutputFile(QProcess::nullDevice());
        // Starts this same test binary, filtered to the helper test, with both variables set.
        writer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UserDefaultsWriterHelper.*"});
        ASSERT_TRUE(writer.waitForFinished(60000));
        // A kill must show as CrashExit, and an orderly end must not.
        EXPECT_EQ(writer.exitStatus() == QProcess::CrashExit, end == u"kill");
        const UserDefaults written(file);
        // earlierTurn, written in an earlier turn, survives both ends; lastTurn survives only the
        // orderly end.
        EXPECT_EQ(written.integerForKey(QStringLiteral("earlierTurn")), 1);
        EXPECT_EQ(written.objectForKey(QStringLiteral("lastTurn")).isValid(), end == u"end");
    }
}

// Another application's defaults beside ours are read as they are, and never written.
TEST(UserDefaultsStandard, AnotherDomainIsReadBesideTheStandardFileAndNothingElse)
{
    // Works in the folder of the standard file, which all tests share, so both files are removed
    // at the end.
    const QDir folder = QFileInfo(UserDefaults::standardPath()).dir();
    const QString earlier = folder.filePath(QStringLiteral("org.example.earlier.plist"));
    const QString damaged = folder.filePath(QStringLiteral("org.example.damaged.plist"));
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PropertyList::toXml(QVariantMap{{QStringLiteral("OpenDocuments"), QStringList{QStringLiteral("/a.tarvik4")}}}));
    file.close();
    QFile broken(damaged);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a property list");
    broken.close();

    // persistentDomainForName reads the file named after the domain with .plist added.
    EXPECT_EQ(UserDefaults::persistentDomainForName(QStringLiteral("org.example.earlier")).value(QStringLiteral("OpenDocuments")).toStringList(),
              QStringList{QStringLiteral("/a.tarvik4")});
    // A damaged file gives an empty map and, unlike an instance's own file, is not renamed.
    EXPECT_TRUE(UserDefaults::persistentDomainForName(QStringLiteral("org.example.damaged")).isEmpty());
    EXPECT_TRUE(QFile::exists(damaged)) << "read only: a damaged file stays where it is";
    EXPECT_TRUE(UserDefaults::persistentDomainForName(QStringLiteral("org.example.missing")).isEmpty());
    // A name that reaches into the parent folder gives an empty map.
    EXPECT_TRUE(UserDefaults::persistentDomainForName(QStringLiteral("../org.example.earlier")).isEmpty());
    QFile::remove(earlier);
    QFile::remove(damaged);
}

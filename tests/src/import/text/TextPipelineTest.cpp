/*
 * Runs text files through the whole import path. Each fixture is first read alone; then the folder
 * is imported through the controller serially and with three parallel reads, and both summaries
 * must match. It also reads back the application's own text export, both a golden table and the
 * export of a real FIT sample within the text's precision, and checks that the sample record
 * tables are refused. TextMergingDelegate merges each finished import into the document, and
 * importFolder waits for that call before summarising.
 */
#include "src/import/TarvikImportController.h"
#include "src/import/export/TarvikExport.h"
#include "src/core/data/DataTestSupport.h"
#include "tests/src/import/text/TextTestSupport.h"

#include "platform/core/MainQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>

using namespace tarvik::test;

namespace {

// The fixtures that carry their own dates (files of elapsed times start when they were written, so
// that a run may take two of them for one workout).
const char* const kTextFixtures[] = {"motoactv.csv", "summary.csv",        "track-crlf.csv", "gps.nmea",
                                     "gps-rmc-only.nmea", "suunto.sdf", "suunto-monitor.sdf", "polar.hrm",
                                     "polar-rr.hrm"};

// Hands the test's document to the controller and merges the finished import into it; calls counts
// the finish callbacks.
class TextMergingDelegate : public TarvikImportControllerDelegate {
public:
    TextMergingDelegate(TarvikData& document, platform::UndoManager& undo) : m_document(document), m_undo(undo) {}
    TarvikData* tarvikDataForTarvikImportController(TarvikImportController&) override { return &m_document; }
    void tarvikImportControllerDidFinishImportingData(TarvikImportController&, TarvikDataImport& data) override
    {
        // The merge runs synchronously on the main queue as one undo group, before calls is
        // raised. A waiter that sees calls above 0 therefore finds the data already merged.
        platform::MainQueue::sync([&] {
            m_undo.beginUndoGrouping();
            m_document.addTarvikData(data.data(), false);
            m_undo.endUndoGrouping();
        });
        ++calls;
    }
    // Atomic because importFolder polls it from the test thread while the callback may run on
    // another.
    std::atomic<int> calls = 0;

private:
    TarvikData& m_document;
    platform::UndoManager& m_undo;
};

class TextPipelineTest : public DataTest {
protected:
    // The log sink is replaced with one that drops every message, and TearDown clears it again
    // with nullptr.
    void SetUp() override
    {
        DataTest::SetUp();
        platform::setLogSink([](const QString&) {});
    }
    void TearDown() override
    {
        platform::setLogSink(nullptr);
        DataTest::TearDown();
    }

    // Dates, point counts and notes.
    static QStringList summary(const TarvikData& document)
    {
        // One line per activity: its date in seconds (or -1 without a date), its point count, and
        // its notes (empty when absent). Sorting makes the result independent of the order in
        // which parallel reads finish.
        QStringList lines;
        for (const auto& activity : document.activities())
            lines.append(QStringLiteral("%1 %2 %3")
                             .arg(activity->date() ? activity->date()->timeIntervalSinceReferenceDate() : -1)
                             .arg(activity->numberOfTrackPoints())
                             .arg(activity->notes().value_or(QString())));
        lines.sort();
        return lines;
    }

    QStringList importFolder(const QString& folder, int parallelReads)
    {
        // Each call starts from a fresh document, so the serial and parallel runs do not merge
        // into each other.
        adopt(TarvikData::makeNew());
        TarvikImportController controller(ImportReaders::builtIn());
        controller.setMaximumParallelReads(parallelReads);
        TextMergingDelegate delegate(*data, undo);
        controller.prepareImportWithDelegate(&delegate);
        controller.importURLs({QUrl::fromLocalFile(folder)}, true, std::nullopt, false);
        // Events are processed for up to 30 s until the delegate reports. The main queue is then
        // drained so queued work has run before the summary is taken, and a second finish call
        // would fail the expectation.
        QDeadlineTimer deadline(30000);
        while (delegate.calls == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::MainQueue::drain();
        EXPECT_EQ(delegate.calls, 1);
        return summary(*data);
    }

    QTemporaryDir dir;
};

// The points of one import's activities, in order.
std::vector<TrackPoint> allPoints(const QList<std::shared_ptr<Activity>>& activities)
{
    std::vector<TrackPoint> points;
    for (const auto& activity : activities)
        if (const TrackRef track = activity->track())
            points.insert(points.end(), track->begin(), track->end());
    return points;
}

// Whether a channel reads back within the text's precision (half its last digit).
::testing::AssertionResult sameWithinText(const TrackPoint& read, const TrackPoint& written, TrackPoint::Channel channel,
                                          double halfDigit)
{
    const TrackPointNumber a = read.value(channel);
    const TrackPointNumber b = written.value(channel);
    // Fails when only one side has the channel, or when the values differ by more than half the
    // last digit plus 1e-9 of slack for binary rounding. For example, 12.34 written as 12.3
    // differs by 0.04 and passes at 0.05.
    if (bool(a) != bool(b) || std::abs(a.doubleValue() - b.doubleValue()) > halfDigit + 1e-9)
        return ::testing::AssertionFailure() << "channel " << int(channel) << ": " << a.doubleValue() << " against "
                                             << b.doubleValue();
    return ::testing::AssertionSuccess();
}

QList<std::shared_ptr<Activity>> activitiesOf(TarvikDataImport& data)
{
    QList<std::shared_ptr<Activity>> list;
    for (const auto& activity : data.data().activities())
        list.append(activity);
    return list;
}

} // namespace

TEST_F(TextPipelineTest, FilesThroughTheImportRunAloneAndInParallel)
{
    QDir().mkpath(dir.filePath(QStringLiteral("in")));
    // Writing each fixture and importing it alone gives the total number of activities the folder
    // import should reach.
    qsizetype expected = 0;
    for (const char* name : kTextFixtures) {
        const QString path = dir.filePath(QStringLiteral("in/") + QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(textFixture(QString::fromLatin1(name)));
        file.close();
        TarvikDataImport alone;
        ASSERT_TRUE(alone.importFromURL(QUrl::fromLocalFile(path))) << name;
        expected += alone.data().countOfActivities();
    }
    // The nine files are expected to give ten activities in all.
    EXPECT_EQ(expected, 10);
    const QStringList serial = importFolder(dir.filePath(QStringLiteral("in")), 0);
    const QStringList parallel = importFolder(dir.filePath(QStringLiteral("in")), 3);
    EXPECT_EQ(serial.size(), 10) << serial.join(QLatin1Char('\n')).toStdString();
    // The serial and parallel imports must give identical sorted summaries.
    EXPECT_EQ(serial, parallel);
}

TEST_F(TextPipelineTest, ExportedTextReadsBackAsTheTrackTable)
{
    const QByteArray golden = textFixture(QStringLiteral("../../export/two-activities.txt"));
    auto data = textImport();
    // The golden export of two activities reads back as a single activity of 10 points.
    ASSERT_TRUE(data->importFromData(golden));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    EXPECT_EQ(textPointCount(*data), 10u);
    // The table as written again from what was read; the seconds since the previous point differ
    // only where the second activity begins.
    const auto withoutElapsed = [](const QByteArray& table) {
        QStringList rows;
        for (const QByteArray& row : table.split('\n')) {
            QList<QByteArray> fields = row.split(';');
            if (fields.size() > 1)
                fields.removeAt(1);
            rows.append(QString::fromUtf8(fields.join(';')));
        }
        return rows.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_EQ(withoutElapsed(TarvikExport::exportedBytes(activitiesOf(*data), TarvikExport::FormatText)),
              withoutElapsed(golden));
}

TEST_F(TextPipelineTest, TextExportOfARealFitFileReadsBackTheSamePoints)
{
    TARVIK_REQUIRE_SAMPLES();
    auto fit = textImport();
    ASSERT_TRUE(fit->importFromData(readSample(QStringLiteral("same-activity/4801048867.fit"))));
    const QByteArray text = TarvikExport::exportedBytes(activitiesOf(*fit), TarvikExport::FormatText);
    auto reread = textImport();
    ASSERT_TRUE(reread->importFromData(text));
    const std::vector<TrackPoint> written = allPoints(activitiesOf(*fit));
    const std::vector<TrackPoint> read = allPoints(activitiesOf(*reread));
    ASSERT_GT(written.size(), 100u);
    ASSERT_EQ(read.size(), written.size());
    using Channel = TrackPoint::Channel;
    for (size_t index = 0; index < written.size(); ++index) {
        const TrackPoint& a = read[index];
        const TrackPoint& b = written[index];
        SCOPED_TRACE(index);
        ASSERT_EQ(a.timeStamp(), b.timeStamp());
        // 5e-7 degrees is half of the sixth decimal and 0.005 m half of the second. Distance,
        // speed and temperature allow half of one decimal.
        ASSERT_NEAR(a.coordinate().latitude(), b.coordinate().latitude(), 5e-7);
        ASSERT_NEAR(a.coordinate().longitude(), b.coordinate().longitude(), 5e-7);
        ASSERT_NEAR(a.coordinate().altitude(), b.coordinate().altitude(), 0.005 + 1e-9);
        ASSERT_TRUE(sameWithinText(a, b, Channel::Distance, 0.05));
        ASSERT_TRUE(sameWithinText(a, b, Channel::Speed, 0.05));
        ASSERT_TRUE(sameWithinText(a, b, Channel::Temperature, 0.05));
        // Heart rate, cadence and power must match exactly as integers.
        for (const Channel whole : {Channel::Heartrate, Channel::Cadence, Channel::Power})
            ASSERT_EQ(a.value(whole).integerValue(), b.value(whole).integerValue());
        ASSERT_EQ(a.isSplitPoint(), b.isSplitPoint());
        ASSERT_EQ(a.isForcedStop(), b.isForcedStop());
        ASSERT_EQ(a.value(Channel::LeftRightBalance).integerValue(), b.value(Channel::LeftRightBalance).integerValue());
    }
}

TEST_F(TextPipelineTest, RecordTablesOfAnotherProgramAreNoKnownFormat)
{
    TARVIK_REQUIRE_SAMPLES();
    // Six *-records.csv tables are expected among the FIT samples. Each must be refused, flagged
    // as an unknown format, and leave no activities.
    const QStringList tables = QDir(samplePath(QStringLiteral("fit"))).entryList({QStringLiteral("*-records.csv")});
    EXPECT_EQ(tables.size(), 6);
    for (const QString& name : tables) {
        TarvikDataImport data;
        EXPECT_FALSE(data.importFromURL(QUrl::fromLocalFile(samplePath(QStringLiteral("fit/") + name)))) << name.toStdString();
        EXPECT_TRUE(data.importResult().dataInUnknownFormat) << name.toStdString();
        EXPECT_EQ(data.data().countOfActivities(), 0);
    }
}

// The document's export panel and the join and merge commands, over the real main window,
// export writer and TCX reader; the tests answer the panels.

#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/export/TarvikExport.h"
#include "src/import/xml/XMLImport.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/QZXMLDocument.h"
#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SavePanel.h"

#include "tests/platform/ui/DocumentTestSupport.h"
#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace platform;

namespace {

using ActivityList = QList<Ref<Activity>>;

// Five minutes heading north, one point a second.
Track exportTestTrack(Date start, double latitude)
{
    // The track has 301 points, from second 0 to second 300 inclusive. Latitude grows by 3 /
    // 111195 degrees a second, about 3 metres, which comes to roughly 900 metres in all. The tenth
    // value steps from 120 up to 135, rising once every 20 seconds.
    Track track;
    for (int second = 0; second <= 300; ++second)
        track.emplace_back(start.addingTimeInterval(second), 0.0, latitude + 3.0 * second / 111195.0, 5.32, 20.0, 20.0,
                           TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), 120 + second / 20, 85,
                           TrackPointNumber());
    return track;
}

// Runs over the real main window with the first six test activities given tracks. A manual clock
// makes delayed work run only when settle() or a test advances it.
class DocumentExportTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Tests change the shared export-format preference, so TearDown puts this value back.
        savedFormatIndex = AppPreferences::sharedPreferences().exportFormatSelectionIndex();
        DocumentPrompts::install(&prompts);
        for (int index = 0; index < 6; ++index) {
            const auto& activity = doc.activities[index];
            // The tracks start at each activity's own date, and their starting latitudes are 0.1
            // degree apart: 60.0, 60.1 and so on.
            activity->setTrack(std::make_shared<Track>(exportTestTrack(*activity->date(), 60.0 + index * 0.1)));
            activity->updateTrackFlags();
        }
        // The document's type and data must be in place before its window controllers are made.
        document->initWithType(kTarvikCurrentDocumentType, nullptr);
        document->setTarvikData(doc.data);
        document->makeWindowControllers();
        main = document->mainWindowController();
        ASSERT_NE(main, nullptr);
        main->window();
        settle();
    }
    void TearDown() override
    {
        settle();
        document->close();
        settle();
        // The data is detached only after the document is closed and has settled.
        document->setTarvikData(nullptr);
        DocumentPrompts::install(nullptr);
        AppPreferences::sharedPreferences().setExportFormatSelectionIndex(savedFormatIndex);
        UiTest::TearDown();
    }
    void settle(double seconds = 1.0)
    {
        // The clock moves in steps of 0.05 seconds, with a queue drain and event processing after
        // each. The 1e-9 keeps rounding of the summed steps from adding a 21st step when seconds
        // is 1.0.
        for (double passed = 0; passed < seconds - 1e-9; passed += 0.05) {
            clock.advance(0.05);
            MainQueue::drain();
            QCoreApplication::processEvents();
        }
    }
    void select(std::initializer_list<int> indexes)
    {
        ActivityList list;
        for (int index : indexes)
            list << doc.activities[index];
        // Settling afterwards lets the delayed reactions to the new selection run.
        main->setCurrentActivitySelection(list);
        settle();
    }
    bool validates(const char* action) const
    {
        // Only the action is set on this item, and that is what validateMenuItem decides on.
        MenuItem item(QString(), QString::fromLatin1(action), QString());
        return document->validateMenuItem(item);
    }
    // The controls have no meta-object of their own: findChild would take any widget.
    PopUpButton* formatPopUp() const
    {
        for (QWidget* child : document->exportPanel()->accessoryView()->findChildren<QWidget*>())
            if (auto* popUp = dynamic_cast<PopUpButton*>(child))
                return popUp;
        return nullptr;
    }
    // Opens the panel, picks the format (unless negative) and the check box, answers with the file.
    void exportTo(const QString& path, int format, bool allInFilter)
    {
        // exportActivity leaves the panel open until a test calls choose or cancel on it.
        document->exportActivity();
        ASSERT_NE(document->exportPanel(), nullptr);
        if (format >= 0)
            formatPopUp()->chooseItemAtIndex(format);
        // On means the whole filtered collection is exported; off means only the selection.
        document->exportPanelAllCheckbox()->setState(allInFilter ? ControlStateValueOn : ControlStateValueOff);
        document->exportPanel()->choose({QUrl::fromLocalFile(path)});
        MainQueue::drain();
        // Choosing a file closes the panel, and exportPanel() goes back to null.
        EXPECT_EQ(document->exportPanel(), nullptr);
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Timers in these tests follow this clock, which starts at 900000000.0 seconds.
    ScopedManualClock clock{Date(900000000.0)};
    tarvik::test::ViewsTestDocument doc;
    tarvik::test::FakePrompts prompts;
    QTemporaryDir folder;
    // The document exists from construction, so SetUp can initialise it before anything else.
    std::shared_ptr<TarvikDocument> document = std::make_shared<TarvikDocument>();
    TarvikWindowController* main = nullptr;
    qint64 savedFormatIndex = 0;
};

} // namespace

TEST_F(DocumentExportTest, ThePopUpOpensAtTheLastFormatAndAChoiceIsRememberedAndLimitsTheFileType)
{
    select({1});
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Index 3 is CSV, so the panel opens on CSV and allows only "csv".
    preferences.setExportFormatSelectionIndex(3);
    document->exportActivity();
    ASSERT_NE(document->exportPanel(), nullptr);
    EXPECT_EQ(formatPopUp()->indexOfSelectedItem(), 3);
    EXPECT_EQ(formatPopUp()->itemTitles(), (QStringList{QStringLiteral("GPX"), QStringLiteral("TCX (Track)"),
                                                         QStringLiteral("TCX (Course)"), QStringLiteral("CSV")}));
    EXPECT_EQ(document->exportPanel()->allowedFileTypes(), QStringList{QStringLiteral("csv")});

    formatPopUp()->chooseItemAtIndex(2);
    // A choice in the pop-up is stored at once, before the panel is answered.
    EXPECT_EQ(preferences.exportFormatSelectionIndex(), 2);
    EXPECT_EQ(document->exportPanel()->allowedFileTypes(), QStringList{QStringLiteral("tcx")});

    document->exportPanel()->cancel();
    MainQueue::drain();
    EXPECT_EQ(document->exportPanel(), nullptr);
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "a cancelled export writes nothing";
    EXPECT_TRUE(prompts.presented.empty());
}

TEST_F(DocumentExportTest, AStoredIndexOutOfRangeOpensAtGPXAndExportsGPX)
{
    select({0});
    // Neither 9 nor -1 is one of the four formats, and both fall back to index 0, GPX. The files
    // are named "out9.gpx" and "out-1.gpx".
    for (const qint64 stored : {qint64(9), qint64(-1)}) {
        AppPreferences::sharedPreferences().setExportFormatSelectionIndex(stored);
        const QString path = folder.filePath(QStringLiteral("out%1.gpx").arg(stored));
        document->exportActivity();
        ASSERT_NE(document->exportPanel(), nullptr);
        EXPECT_EQ(formatPopUp()->indexOfSelectedItem(), 0) << stored;
        EXPECT_EQ(document->exportPanel()->allowedFileTypes(), QStringList{QStringLiteral("gpx")}) << stored;
        document->exportPanel()->choose({QUrl::fromLocalFile(path)});
        MainQueue::drain();
        EXPECT_TRUE(contents(path).contains("<gpx ")) << stored;
    }
}

TEST_F(DocumentExportTest, TheCheckBoxExportsTheWholeFilteredCollectionElseTheSelection)
{
    select({1, 3});
    // A name typed without extension gets the format's.
    exportTo(folder.filePath(QStringLiteral("selection")), TarvikExport::FormatTCXCourse, false);
    // Only "selection.tcx" exists, so the extension was added and nothing else was written.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("selection.tcx")});
    const QByteArray course = contents(folder.filePath(QStringLiteral("selection.tcx")));
    EXPECT_EQ(course.count("<Course>"), 2) << "one file holding both selected activities";
    Error error;
    // The file must parse as XML and have a root element.
    EXPECT_FALSE(QZXMLDocument(course, 0, &error).rootElement().isNull());

    // The reader takes activities (it reads no courses).
    const QString track = folder.filePath(QStringLiteral("selection-track.tcx"));
    exportTo(track, TarvikExport::FormatTCXActivities, false);
    TarvikDataImport back;
    // Importing the activities export back yields the two selected activities.
    ASSERT_TRUE(XMLImport::importXMLData(back, contents(track)));
    EXPECT_EQ(back.data().countOfActivities(), 2);

    const QString all = folder.filePath(QStringLiteral("all.csv"));
    exportTo(all, TarvikExport::FormatText, true);
    // The collection must hold more than the two selected activities, so this export differs from
    // a selection export.
    ASSERT_GT(main->currentActivityCollection().size(), 2);
    // One header line and a row per point of every activity of the collection.
    qsizetype rows = 1;
    for (const auto& activity : main->currentActivityCollection())
        rows += activity->countOfTrack();
    // Counting newlines against the row count means every line ends with one, the last line too.
    EXPECT_EQ(contents(all).count('\n'), rows);
}

TEST_F(DocumentExportTest, AnUnwritableTargetIsReportedOnTheMainWindowWithItsReasonAndLeavesNoFile)
{
    select({0});
    // A plain file named "plain" means "plain/out.gpx" has no folder to go in, so writing it
    // fails.
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = folder.filePath(QStringLiteral("plain/out.gpx"));
    exportTo(path, TarvikExport::FormatGPX, false);
    ASSERT_EQ(prompts.presented.size(), 1u);
    const ErrorTexts texts = errorTexts(prompts.presented.front());
    EXPECT_EQ(texts.message, QStringLiteral("The activities could not be exported."));
    EXPECT_FALSE(texts.informative.isEmpty()) << "the file system's reason";
    EXPECT_FALSE(QFile::exists(path));
    // The failed export left nothing beside the blocking file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
}

TEST_F(DocumentExportTest, ActivitiesWithoutTracksExportInEveryFormat)
{
    for (const auto& activity : doc.activities)
        activity->setTrack(nullptr);
    select({0, 2});
    for (int format = 0; format < 4; ++format) {
        // Each format's file is named with its own extension, for example "empty0." followed by
        // the extension for index 0.
        const QString path = folder.filePath(QStringLiteral("empty%1.%2")
                                                 .arg(format)
                                                 .arg(TarvikDocument::exportFormatExtensionForIndex(format)));
        exportTo(path, format, false);
        // Even without tracks, each of the four formats writes something, and no error is
        // presented.
        EXPECT_FALSE(contents(path).isEmpty()) << format;
    }
    EXPECT_TRUE(prompts.presented.empty());
}

TEST_F(DocumentExportTest, ExportNeedsACurrentActivityOfACurrentDocumentWithoutTheDashboard)
{
    select({});
    // With nothing selected there is no current activity, so export is disabled.
    EXPECT_FALSE(validates("exportActivity:"));
    select({2});
    EXPECT_TRUE(validates("exportActivity:"));
    doc.data->preferences()->setDashboardVisible(true);
    // An open dashboard disables both export and the publishing sheet.
    EXPECT_FALSE(validates("exportActivity:"));
    EXPECT_FALSE(validates("showPublishingDataSheet:"));
    doc.data->preferences()->setDashboardVisible(false);
}

TEST_F(DocumentExportTest, JoiningOrMergingTwoSelectedActivitiesSelectsTheNewOneAMomentLater)
{
    select({0, 3});
    ASSERT_TRUE(validates("joinSelectedActivities:"));
    ASSERT_TRUE(validates("mergeSelectedActivities:"));
    doc.data->preferences()->setEditingTrackData(true);
    // While the track editor is open, joining is disabled.
    EXPECT_FALSE(validates("joinSelectedActivities:")) << "not while the track editor is open";
    doc.data->preferences()->setEditingTrackData(false);
    settle();

    for (const char* action : {"joinSelectedActivities:", "mergeSelectedActivities:"}) {
        select({0, 3});
        const qsizetype before = doc.data->countOfActivities();
        const int beeps = beepCount();
        EXPECT_TRUE(document->performAction(QString::fromLatin1(action), nullptr));
        ASSERT_EQ(doc.data->countOfActivities(), before + 1) << action;
        // At 0.1 seconds the old two-activity selection is still there. By 0.16 seconds the single
        // new activity has replaced it.
        clock.advance(0.1);
        MainQueue::drain();
        EXPECT_EQ(main->currentActivitySelection().size(), 2) << action << ": not yet";
        clock.advance(0.06);
        MainQueue::drain();
        const ActivityList selection = main->currentActivitySelection();
        ASSERT_EQ(selection.size(), 1) << action;
        // The new selection is neither source activity, and the data holds it.
        EXPECT_FALSE(selection.front() == doc.activities[0] || selection.front() == doc.activities[3]) << action;
        EXPECT_TRUE(doc.data->activities().contains(selection.front())) << action;
        // A successful join or merge must not beep.
        EXPECT_EQ(beepCount(), beeps) << action;
    }
}

TEST_F(DocumentExportTest, JoinOrMergeOfOneSelectedActivityBeepsAndAddsNothing)
{
    select({4});
    // Joining needs two selected activities, so with one the command is disabled.
    EXPECT_FALSE(validates("joinSelectedActivities:"));
    const qsizetype before = doc.data->countOfActivities();
    for (const char* action : {"joinSelectedActivities:", "mergeSelectedActivities:"}) {
        const int beeps = beepCount();
        // The action runs anyway, as if the check were bypassed, and each run must beep exactly
        // once.
        document->performAction(QString::fromLatin1(action), nullptr);
        EXPECT_EQ(beepCount(), beeps + 1) << action;
    }
    settle();
    EXPECT_EQ(doc.data->countOfActivities(), before);
    // The single selection is still the original activity.
    EXPECT_EQ(main->currentActivitySelection(), ActivityList{doc.activities[4]});
}

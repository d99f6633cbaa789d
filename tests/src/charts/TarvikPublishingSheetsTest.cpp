/*
 * Tests the two publishing sheets. The generator sheet writes a page, tiles and a chart for each
 * activity into the publishing folder, copies the style sheet, and reports the files it could not
 * write in an alert. The data sheet edits the publishing preferences: the folder can come from an
 * open panel, a typed path or a drop. A fixture registers the model, library and calculation
 * classes before it builds fresh data, and points the publishing URL at a temporary folder. Each
 * test shows a sheet on a parent window and turns the main loop until the sheet ends.
 */
#include "fixtures/SyntheticTrack.h"

#include "src/charts/TarvikPublishingDataSheetController.h"
#include "src/charts/TarvikPublishingFolderView.h"
#include "src/charts/TarvikPublishingGenerator.h"
#include "src/charts/TarvikPublishingGeneratorSheetController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/DateFormatter.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <functional>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform;

namespace {

// Cancels when the chosen activity's output is about to be made, and keeps the progress names.
class CancellingGeneratorSheet : public TarvikPublishingGeneratorSheetController {
public:
    using TarvikPublishingGeneratorSheetController::TarvikPublishingGeneratorSheetController;
    // One-based count of loaded activities at which cancel() is called. The default of 0 never
    // matches, because names holds at least one entry when it is compared.
    int cancelAtActivity = 0;
    // Progress names in load order, one per activity that was loaded before the cancel.
    QStringList names;
    // Every return code the sheet ended with, so a test can check it ended exactly once.
    std::vector<long> closedCodes;

    // Records the code after the base class has handled the end, including detaching the sheet.
    void didEndSheetWithReturnCode(long code) override
    {
        TarvikPublishingGeneratorSheetController::didEndSheetWithReturnCode(code);
        closedCodes.push_back(code);
    }

protected:
    // The base call comes first so that currentlyPublishedActivityName() and the sub-message field
    // already show this activity. Cancelling here still lets the current activity finish: with a
    // value of 3, the first three activities are written.
    void loadActivityTrackAndSetProgressName(const ActivityRef& activity) override
    {
        TarvikPublishingGeneratorSheetController::loadActivityTrackAndSetProgressName(activity);
        names << currentlyPublishedActivityName();
        EXPECT_EQ(subMessageField()->stringValue(), names.last());
        if (int(names.size()) == cancelAtActivity)
            cancel();
    }
};

// Wraps the URLs as drag data, which the test's drag session takes ownership of.
std::unique_ptr<QMimeData> droppedURLs(const QList<QUrl>& list)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(list);
    return data;
}

class PublishingSheetsTest : public tarvik::test::UiTest {
protected:
    // Class and coding registration must come before TarvikData::makeNew(). The publishing URL
    // points at "site" inside the temporary root, so every written file lands where the tests can
    // list it.
    void SetUp() override
    {
        UiTest::SetUp();
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        data = TarvikData::makeNew();
        preferences = std::make_shared<TarvikDocumentPreferences>();
        ASSERT_TRUE(root.isValid());
        folder = root.filePath(QStringLiteral("site"));
        ASSERT_TRUE(QDir().mkpath(folder));
        publishing().setURL(QUrl::fromLocalFile(folder));
        // Captures log lines in the fixture's log list for as long as the fixture lives.
        platform::setLogSink([this](const QString& line) { log << line; });
    }
    void TearDown() override
    {
        // The sink is cleared first because its lambda captures this. Draining runs queued
        // main-queue work while the fixture still exists, and installing no calculations undoes
        // install().
        platform::setLogSink(nullptr);
        MainQueue::drain();
        ActivityServices::installCalculations(nullptr);
        UiTest::TearDown();
    }

    // Dereferences without a check; SetUp has always created the preferences before any test body
    // runs.
    TarvikDocumentPublishingPreferences& publishing() const { return *preferences->publishingPreferences(); }

    // One-lap runs an hour apart; the one at `unnamed` has neither location nor route.
    QList<platform::Ref<Activity>> makeActivities(int count, int unnamed = -1)
    {
        QList<platform::Ref<Activity>> made;
        for (int index = 0; index < count; ++index) {
            auto activity = tarvik::test::activityWithTrack(tarvik::test::SyntheticTrack().straight(120, 3.0).build());
            activity->setActivityTypeId(QStringLiteral("Running"));
            // Dates an hour apart keep the activities distinct and ordered.
            activity->setDate(Date(800000000.0 + 3600.0 * index));
            // Only the activity at unnamed gets no location. Its progress name falls back to its
            // date and time, as the first test shows.
            if (index != unnamed)
                activity->setLocation(QStringLiteral("Lake %1").arg(index + 1));
            activity->recalculateExtentsAndStartEndLocation();
            activity->setLaps({LapMetrics::lapMetricsWithActivity(activity.get(), -1, -1, 1)});
            made << activity;
        }
        // Adds the activities to the data directly, without an undo step.
        data->addActivitiesNotUndoable(made);
        return made;
    }

    std::unique_ptr<CancellingGeneratorSheet> makeGeneratorSheet(const QList<platform::Ref<Activity>>& activities)
    {
        return std::make_unique<CancellingGeneratorSheet>(&document, preferences, activities, nullptr,
                                                          data->activityTypeStore());
    }

    // Turns the main loop until the sheet's operation is done and its end has been delivered.
    static void waitForWork(const TarvikPublishingGeneratorSheetController& sheet)
    {
        // A 60-second cap turns a hung sheet into a failed expectation instead of a hang. The
        // drain afterwards delivers the queued end of the sheet, such as
        // didEndSheetWithReturnCode.
        QDeadlineTimer deadline(60000);
        while (sheet.isWorking() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        MainQueue::drain();
    }

    // Lists plain files only, matched by prefix, in the publishing folder.
    QStringList filesStartingWith(const QString& prefix) const
    {
        return QDir(folder).entryList({prefix + QStringLiteral("*")}, QDir::Files);
    }

    Document document;
    // The parent window that sheets and failure alerts attach to.
    Window parent{QRectF(100, 100, 700, 500)};
    TarvikData::Ref data;
    TarvikDocumentPreferences::Ref preferences;
    QTemporaryDir root;
    QString folder;
    QStringList log;
};

} // namespace

TEST_F(PublishingSheetsTest, CancellingDuringTheThirdActivityFinishesItCopiesTheStyleSheetAndEndsWithZero)
{
    // Five activities, with the third (index 2) unnamed. Cancelling at the third loaded activity
    // should leave activities 0–2 written and 3–4 untouched.
    const auto activities = makeActivities(5, 2);
    auto sheet = makeGeneratorSheet(activities);
    sheet->cancelAtActivity = 3;
    sheet->displaySheetForWindow(&parent);
    EXPECT_EQ(parent.attachedSheet(), sheet->window());
    EXPECT_TRUE(sheet->isWorking());
    waitForWork(*sheet);

    ASSERT_FALSE(sheet->isWorking());
    // A separate generator on the same preferences gives the same base file names the sheet used.
    TarvikPublishingGenerator names(preferences, nullptr, data->activityTypeStore().get());
    for (int index = 0; index < 5; ++index) {
        const QStringList written = filesStartingWith(names.baseNameForActivity(*activities[index]));
        // Page, activity tile, one lap tile and the chart for each finished activity.
        EXPECT_EQ(written.size(), index < 3 ? 4 : 0) << index;
    }
    // The style sheet is copied even though the run was cancelled.
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("tarvik_activity.css"))));
    EXPECT_EQ(sheet->publishedCount(), 3);
    EXPECT_EQ(sheet->failedFileCount(), 0);
    EXPECT_EQ(sheet->closedCodes, std::vector<long>{0});
    // A cancelled run that wrote files without errors still ends with code 0 and shows no failure
    // alert.
    EXPECT_EQ(sheet->returnCode(), 0);
    EXPECT_EQ(parent.attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->failureAlert());
    // The unnamed third activity shows its date and time instead.
    ASSERT_EQ(sheet->names.size(), 3);
    EXPECT_EQ(sheet->names[0], QStringLiteral("Lake 1"));
    // The fallback name uses medium date and time styles, so the expectation builds the same
    // string.
    DateFormatter dateAndTime;
    dateAndTime.setDateStyle(DateFormatter::DateStyle::Medium);
    dateAndTime.setTimeStyle(DateFormatter::DateStyle::Medium);
    EXPECT_EQ(sheet->names[2], dateAndTime.stringFromDate(*activities[2]->date()));
}

TEST_F(PublishingSheetsTest, AnEmptyListStillCopiesTheStyleSheetAndClosesAtOnce)
{
    auto sheet = makeGeneratorSheet({});
    sheet->displaySheetForWindow(&parent);
    waitForWork(*sheet);
    EXPECT_EQ(sheet->closedCodes, std::vector<long>{0});
    // With no activities, the folder holds only the style sheet, and the sheet ends with code 0.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("tarvik_activity.css")});
}

TEST_F(PublishingSheetsTest, FilesThatCannotBeWrittenEndInAMessage)
{
    // A read-only folder, and (since permissions do not bind the superuser) a "folder" that is a file.
    const QString blocker = root.filePath(QStringLiteral("plain-file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QString folder;
        bool readOnly;
    } cases[] = {{folder, true}, {blocker, false}};
    for (const auto& c : cases) {
        // A superuser can write to the read-only folder anyway, so that case is skipped when
        // running as root.
        if (c.readOnly && geteuid() == 0)
            continue;
        publishing().setURL(QUrl::fromLocalFile(c.folder));
        if (c.readOnly)
            ASSERT_TRUE(QFile::setPermissions(c.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        auto sheet = makeGeneratorSheet(makeActivities(2));
        sheet->displaySheetForWindow(&parent);
        waitForWork(*sheet);
        // Write access is restored so that the temporary directory can be removed at teardown.
        if (c.readOnly)
            QFile::setPermissions(c.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // Four files for each activity and the style sheet.
        EXPECT_EQ(sheet->failedFileCount(), 9) << c.folder.toStdString();
        EXPECT_EQ(sheet->closedCodes, std::vector<long>{0});
        std::shared_ptr<Alert> alert = sheet->failureAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->messageText(), QStringLiteral("9 files could not be written."));
        // The failure alert takes the place of the finished sheet on the parent window.
        EXPECT_EQ(parent.attachedSheet(), alert->window());
        alert->respond(AlertFirstButtonReturn);
        // The alert pointer is released and the queue drained so the sheet can finish dismissing
        // the alert.
        alert.reset();
        MainQueue::drain();
        EXPECT_EQ(parent.attachedSheet(), nullptr);
        EXPECT_FALSE(sheet->failureAlert());
    }
}

TEST_F(PublishingSheetsTest, AChangedFolderIsKeptWhenTheDataSheetIsCancelled)
{
    const QString chosen = root.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    TarvikPublishingDataSheetController sheet(preferences->publishingPreferences(), &document, nullptr, {});
    // A new data sheet starts from the folder stored in the preferences.
    EXPECT_EQ(sheet.outputURL(), QUrl::fromLocalFile(folder));
    sheet.displaySheetForWindow(&parent);
    EXPECT_EQ(sheet.folderView()->pathField()->stringValue(), folder);

    sheet.folderView()->chooseButton()->performClick();
    ASSERT_TRUE(sheet.openPanel());
    EXPECT_EQ(sheet.openPanel()->title(), QStringLiteral("Choose a directory"));
    EXPECT_EQ(sheet.openPanel()->prompt(), QStringLiteral("Choose"));
    EXPECT_FALSE(sheet.openPanel()->canChooseFiles());
    EXPECT_TRUE(sheet.openPanel()->canChooseDirectories());
    EXPECT_FALSE(sheet.openPanel()->allowsMultipleSelection());
    // Choosing in the panel writes the URL into the preferences at once and updates the path
    // field.
    sheet.openPanel()->choose({QUrl::fromLocalFile(chosen)});
    MainQueue::drain();
    EXPECT_FALSE(sheet.openPanel());
    EXPECT_EQ(publishing().URL(), QUrl::fromLocalFile(chosen));
    EXPECT_EQ(sheet.folderView()->pathField()->stringValue(), chosen);

    // Cancelling ends with the cancel code but leaves the already stored folder in place.
    sheet.cancelButton()->performClick();
    MainQueue::drain();
    EXPECT_EQ(sheet.returnCode(), TarvikPublishingDataSheetController::kReturnCodeCancel);
    EXPECT_EQ(parent.attachedSheet(), nullptr);
    EXPECT_EQ(publishing().URL(), QUrl::fromLocalFile(chosen));
}

namespace {

// The field bound to the publishing preferences' key, or (with none) the folder field.
TextField* publishingFieldForKey(TarvikPublishingDataSheetController& sheet, const QString& key)
{
    // An empty key selects the folder view's path field, which has no key binding in this lookup.
    if (key.isEmpty())
        return sheet.folderView()->pathField();
    // Depth-first search over all subviews. std::function lets the lambda call itself.
    std::function<TextField*(View&)> find = [&](View& view) -> TextField* {
        for (View* subview : view.subviews()) {
            auto* field = dynamic_cast<TextField*>(subview);
            // Matches a text field whose Value binding observes exactly the given key path.
            if (field && field->infoForBinding(BindingName::Value).value(ObservedKeyPathKey).toString() == key)
                return field;
            if (TextField* inside = find(*subview))
                return inside;
        }
        return nullptr;
    };
    return find(*sheet.window()->contentView());
}

} // namespace

TEST_F(PublishingSheetsTest, PublishCommitsTheFieldBeingEdited)
{
    const QString typed = root.filePath(QStringLiteral("typed"));
    ASSERT_TRUE(QDir().mkpath(typed));
    const struct {
        QString key;
        QString text;
        std::function<bool(const TarvikDocumentPublishingPreferences&)> stored;
    } cases[] = {
        {QString(), typed, [&](const auto& p) { return p.URL() == QUrl::fromLocalFile(typed); }},
        {QStringLiteral("chartSizeX"), QStringLiteral("640"), [](const auto& p) { return p.chartSizeX() == 640; }},
        {QStringLiteral("filenamePrefix"), QStringLiteral("club-"),
         [](const auto& p) { return p.filenamePrefix() == QStringLiteral("club-"); }},
    };
    for (const auto& c : cases) {
        // A new sheet for each case, all editing the same fixture preferences.
        TarvikPublishingDataSheetController sheet(preferences->publishingPreferences(), &document, nullptr, {});
        sheet.displaySheetForWindow(&parent);
        TextField* field = publishingFieldForKey(sheet, c.key);
        ASSERT_TRUE(field) << c.key.toStdString();
        sheet.window()->makeFirstResponder(field);
        field->lineEditor()->setText(c.text);
        // QLineEdit::setText does not emit textEdited, so the edit signal is sent by hand. The
        // value is then typed but not yet committed.
        Q_EMIT field->lineEditor()->textEdited(c.text);
        EXPECT_FALSE(c.stored(publishing())) << "still being edited: " << c.key.toStdString();
        // Publishing must end the open edit, so the typed value reaches the preferences before the
        // sheet closes.
        sheet.publishButton()->performClick();
        MainQueue::drain();
        EXPECT_EQ(sheet.returnCode(), TarvikPublishingDataSheetController::kReturnCodePublish);
        EXPECT_TRUE(c.stored(publishing())) << c.key.toStdString();
    }
}

TEST_F(PublishingSheetsTest, OnlyALocalFolderCanBeDroppedOnTheFolderField)
{
    const QString dropped = root.filePath(QStringLiteral("dropped"));
    ASSERT_TRUE(QDir().mkpath(dropped));
    const QString page = root.filePath(QStringLiteral("page.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TarvikPublishingDataSheetController sheet(preferences->publishingPreferences(), &document, nullptr, {});
    Window* window = sheet.window();
    window->orderFront();
    TarvikPublishingFolderView* view = sheet.folderView();
    // A point inside the folder view, converted to the coordinates moveTo expects on the window.
    const QPointF over = view->convertPointToView(QPointF(20, 12), nullptr);

    const struct {
        QList<QUrl> urls;
        unsigned operation;
    } cases[] = {
        {{QUrl::fromLocalFile(page)}, DragOperationNone},
        {{QUrl(QStringLiteral("https://example.org/folder/"))}, DragOperationNone},
        {{QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(root.path())}, DragOperationNone},
        {{QUrl::fromLocalFile(dropped)}, DragOperationCopy},
    };
    for (const auto& c : cases) {
        // The drag offers both copy and link; an accepted drop answers copy.
        TestDragSession drag(droppedURLs(c.urls), DragOperationCopy | DragOperationLink);
        EXPECT_EQ(drag.moveTo(*window, over), c.operation) << c.urls.front().toString().toStdString();
        EXPECT_EQ(drag.release(), c.operation);
        // The URL changes only on an accepted drop; a refused one leaves the original folder.
        EXPECT_EQ(publishing().URL(), QUrl::fromLocalFile(c.operation ? dropped : folder));
    }
    // The last case was accepted, so the field ends up showing the dropped folder.
    EXPECT_EQ(view->pathField()->stringValue(), dropped);
}

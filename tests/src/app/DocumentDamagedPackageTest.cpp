// Packages that lost files, and packages another program saved meanwhile: what the user is
// told and asked.
#include "tests/src/app/DocumentFixture.h"

#include "platform/ui/Window.h"
#include "src/core/model/Track.h"

#include <QDir>

namespace tarvik::test {
namespace {

// Opens packages it has written and then damaged on purpose. The ids of the activities each
// written package holds collect in `ids`, in writing order, so tests can name the files to break.
class DamagedPackage : public DocumentReadWrite {
protected:
    // Four activities, each with a place and a short track.
    QString writeNamedPackage(const QString& name)
    {
        TarvikData::Ref data = TarvikData::makeNew();
        // Activity i starts at 700000000 + i × 3600 seconds and its five points are one second
        // apart. For example, the third point of the activity at index 2 is at 700007202.0.
        for (int i = 0; i < 4; ++i) {
            Track track;
            for (int k = 0; k < 5; ++k)
                track.emplace_back(platform::Date(700000000.0 + i * 3600.0 + k), double(k), 47.0, 8.0, 400.0,
                                   TrackPointNumber(k * 3.0), TrackPointNumber(3.0), TrackPointNumber(),
                                   TrackPointNumber(qint64(120)), TrackPointNumber(), TrackPointNumber());
            auto activity = Activity::activityWithTrack(std::move(track));
            // The locations run from "Run 1" to "Run 4" in writing order, so the activity at
            // ids.at(1) is the one the prompt names "Run 2".
            activity->setLocation(QStringLiteral("Run %1").arg(i + 1));
            data->addActivity(activity);
            // `ids` is never cleared. A second call appends four more ids, so indexes 0 to 3 keep
            // naming the first package's activities.
            ids << activity->uniqueId();
        }
        EXPECT_TRUE(data->documentFileWrapper(false, false)->writeToPath(path(name)));
        return path(name);
    }
    QString activityFile(const QString& package, const QString& folder, const QString& id) const
    {
        // An activity's file sits under three folders named by the first three characters of its
        // id. For example, id "abc9" in "tracks" gives package/tracks/a/b/c/abc9.
        return QStringLiteral("%1/%2/%3/%4/%5/%6").arg(package, folder, id.mid(0, 1), id.mid(1, 1), id.mid(2, 1), id);
    }
    void showWindows()
    {
        // Each document opened after this call gets a plain 400 × 300 window controller, so an
        // open that displays the document has a window. DocumentReadWrite::TearDown resets the
        // factory.
        TarvikDocument::setMainWindowControllerFactory([](TarvikDocument&) {
            auto made = std::make_shared<platform::WindowController>();
            made->setWindow(std::make_unique<platform::Window>(QRectF(0, 0, 400, 300)));
            return made;
        });
    }

    // Ids of every activity written by writeNamedPackage, across all calls in one test.
    QStringList ids;
};

// Opened all the same, and told: the activities the cut list lost were read, the athlete
// starts empty, one activity has no track, one could not be read.
TEST_F(DamagedPackage, OpeningTellsWhatCouldNotBeReadAsItWas)
{
    const QString package = writeNamedPackage(QStringLiteral("Log.tarvik5"));
    // The list keeps only the first two ids, so the activities at indexes 2 and 3 are lost from it
    // and must be found by scanning the package.
    writeFile(package + QStringLiteral("/activityIds.list"), ids.mid(0, 2).join(u'\n').toUtf8());
    // Without its athlete file, the athlete starts empty and is named as such in the prompt.
    ASSERT_TRUE(QFile::remove(package + QStringLiteral("/athlete")));
    // Only the track goes, so Run 2 keeps its summary and is still one of the opened activities.
    ASSERT_TRUE(QFile::remove(activityFile(package, QStringLiteral("tracks"), ids.at(1))));
    // The summary of the activity at index 0 becomes unreadable bytes, so that activity is the one
    // not read.
    writeFile(activityFile(package, QStringLiteral("activities"), ids.at(0)), "damaged");
    showWindows();

    Opened opened = open(package, true);
    ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
    // Four activities were written and the one with the damaged summary is dropped, which leaves
    // three.
    EXPECT_EQ(opened.document->tarvikData()->activities().size(), 3);
    // The damage prompt is presented asynchronously after opening, so the test waits for it rather
    // than checking right away.
    ASSERT_TRUE(waitUntil([&] { return !prompts.presented.empty(); }));
    ASSERT_EQ(prompts.presented.size(), 1u);
    const platform::ErrorTexts texts = platform::errorTexts(prompts.presented.front());
    EXPECT_EQ(texts.message, QStringLiteral("“Log” was opened, but parts of it could not be read as they were."));
    const QStringList lines = texts.informative.split(u'\n');
    // The informative text holds one line per kind of damage, in this order.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("2 activities that the document’s list of activities had lost were found in it and read."),
                         QStringLiteral("Activities that could not be read (summary missing or damaged): %1.").arg(ids.at(0)),
                         QStringLiteral("Activities whose track is missing (their summaries are kept): Run 2."),
                         QStringLiteral("Parts that were missing or damaged and start empty: athlete."),
                     }));

    // A whole package says nothing.
    prompts.presented.clear();
    // This adds four more ids to `ids`. The lines checked above used only the first package's ids.
    Opened whole = open(writeNamedPackage(QStringLiteral("Whole.tarvik5")), true);
    ASSERT_TRUE(whole.document);
    // Draining lets any prompt the open queued be presented before the check that none was.
    platform::MainQueue::drain();
    EXPECT_TRUE(prompts.presented.empty());
}

TEST_F(DamagedPackage, AMissingCoreIsNamedAsTheReason)
{
    const QString package = writeNamedPackage(QStringLiteral("Log.tarvik5"));
    // With the core file gone the package cannot be opened at all, unlike the losses the first
    // test recovers from.
    ASSERT_TRUE(QFile::remove(package + QStringLiteral("/core")));
    Opened opened = open(package);
    EXPECT_FALSE(opened.document);
    ASSERT_TRUE(opened.error);
    // As the controller presents it, naming the file it opened.
    const platform::ErrorTexts texts = platform::errorTexts(*opened.error, QStringLiteral("Log.tarvik5"));
    EXPECT_EQ(texts.message, QStringLiteral("The document “Log.tarvik5” could not be opened."));
    EXPECT_TRUE(texts.informative.contains(QStringLiteral("“core”"))) << texts.informative.toStdString();
    EXPECT_TRUE(texts.informative.contains(QStringLiteral("missing"))) << texts.informative.toStdString();
}

// Another program adds an activity and saves; this document's next save asks first, and
// Cancel keeps the other program's activity.
TEST_F(DamagedPackage, ASaveOverAnotherProgramsSaveAsksFirst)
{
    const QString package = writeNamedPackage(QStringLiteral("Log.tarvik5"));
    Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    TarvikDocument& document = *opened.document;

    // A second, independent reading of the same package stands in for the other program. Writing
    // it back changes the package on disk behind the open document.
    auto other = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(package), std::nullopt, false, true);
    ASSERT_TRUE(other);
    other->addActivity(std::make_shared<Activity>());
    EXPECT_TRUE(other->documentFileWrapper(false, false)->writeToPath(package));

    document.tarvikData()->activities().front()->setNotes(QStringLiteral("mine"));
    // Marking the document edited is what makes the next Save write.
    document.updateChangeCount(platform::DocumentChange::Done);
    prompts.answer = platform::DocumentPrompts::Answer::Cancel;
    // With Cancel as the answer, the save ends in a user-cancelled error rather than in success.
    const platform::DocumentResult cancelled = save(document, document.fileURL(), platform::SaveOperation::Save);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(platform::isUserCancelled(*cancelled));
    // Exactly one question was asked: whether to overwrite the changes on disk.
    EXPECT_EQ(prompts.questions,
              std::vector<platform::DocumentPrompts::Question>{platform::DocumentPrompts::Question::OverwriteChangesOnDisk});
    auto reread = TarvikData::tarvikDataWithFileWrapper(platform::FileWrapper::fromPath(package), std::nullopt, false, true);
    ASSERT_TRUE(reread);
    // Five activities means the four written first plus the other program's, so the cancelled save
    // wrote nothing.
    EXPECT_EQ(reread->activities().size(), 5);

    prompts.answer = platform::DocumentPrompts::Answer::Save;
    // An empty result is success. The question is asked again on this attempt, which makes two in
    // all.
    EXPECT_FALSE(save(document, document.fileURL(), platform::SaveOperation::Save));
    EXPECT_EQ(prompts.questions.size(), 2u);
}

} // namespace
} // namespace tarvik::test

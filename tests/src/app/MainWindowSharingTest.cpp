// Sharing by e-mail from the main window: the text of the current activity or of the shown
// collection becomes the body of a mailto: address handed to the link opener.

#include "DocumentMainWindowFixture.h"

#include "src/charts/TarvikUtilities.h"
#include "src/core/calc/TarvikDataStatus.h"

#include "framework/controls/QZLinkOpener.h"
#include "platform/core/Localization.h"

#include <QRegularExpression>
#include <QUrlQuery>

using tarvik::test::DocumentMainWindowTest;

namespace {

// Registers itself as the shared link opener for its lifetime and records each URL instead of
// opening it; as a fixture member it covers one test.
class LinkRecorder : public QZLinkOpener {
public:
    LinkRecorder() { QZLinkOpener::setShared(this); }
    ~LinkRecorder() override { QZLinkOpener::setShared(nullptr); }
    void openURL(const QUrl& url) override { opened << url; }
    QList<QUrl> opened;
};

// The body as the mail program reads it, with its CR LF line breaks as plain ones.
QString mailBody(const QUrl& url)
{
    // Takes the fully decoded value of the body item. The pattern matches a line feed after any
    // character other than a carriage return. The CR LF pairs are then turned into plain line
    // feeds, so the result compares with the text as written.
    QString body = QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_FALSE(body.contains(QRegularExpression(QStringLiteral("[^\\r]\\n")))) << "lines break with CR LF";
    return body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class MainWindowSharingTest : public DocumentMainWindowTest {
protected:
    LinkRecorder links;
};

} // namespace

TEST_F(MainWindowSharingTest, TheMailCarriesTheCurrentActivityOrTheStatusOfTheShownActivities)
{
    const QString hashTag = platform::localized(QStringLiteral("twfb-Tarvik"));
    const std::shared_ptr<Activity> run = doc.activities[0];
    struct Case {
        const char* what;
        QList<std::shared_ptr<Activity>> selection;
        QString text;
    };
    // With a current activity the body is that activity's message; with none it is the status of
    // all the document's activities at verbosity 2.
    const Case cases[] = {
        {"a current activity", {run}, TarvikUtilities::composeSharingMessageForActivity(*run, true, hashTag)},
        {"no selection", {},
         TarvikUtilities::composeSharingMessageWithStatus(
             TarvikDataStatus(doc.data->athlete()).activityStatusMessageWithActivities(doc.data->activities(), true, 2),
             hashTag)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        main->setCurrentActivitySelection(row.selection);
        settle();
        // value(0) of an empty list is a null pointer, so this checks both that one activity is
        // current and that none is.
        ASSERT_EQ(main->currentActivity(), row.selection.value(0));
        links.opened.clear();

        ASSERT_TRUE(main->performAction(QStringLiteral("shareUsingEmail:"), nullptr));
        ASSERT_EQ(links.opened.size(), 1);
        const QUrl& mail = links.opened.front();
        EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
        EXPECT_TRUE(mail.path().isEmpty()) << "no recipient: the user picks one";
        EXPECT_FALSE(row.text.trimmed().isEmpty());
        EXPECT_EQ(mailBody(mail), row.text);
    }
}

TEST_F(MainWindowSharingTest, AnyTextSurvivesTheMailAddressAsOneBody)
{
    const QString texts[] = {
        QStringLiteral("Run & ride? #1 + 100% = fun"),
        QStringLiteral("x&subject=Injected&to=someone@example.com#frag"),
        QString::fromUtf8("München → Zürich, 5 km ✓ 🏃"),
        QStringLiteral("line one\nline two\r\nline three\n"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString address = TarvikWindowController::mailtoURLWithBody(text).toString(QUrl::FullyEncoded);
        // No raw '#', space or '&' may appear in the encoded address, so nothing can end the body
        // early or start another query item or a fragment.
        EXPECT_FALSE(address.contains(QLatin1Char('#')));
        EXPECT_FALSE(address.contains(QLatin1Char(' ')));
        EXPECT_EQ(address.count(QLatin1Char('&')), 0);

        links.opened.clear();
        ASSERT_TRUE(QZLinkOpener::openLink(address)) << "the opener takes it as it stands";
        ASSERT_EQ(links.opened.size(), 1);
        const QUrl& mail = links.opened.front();
        // Worked: the last text has two lone line feeds and one CR LF. mailBody demands CR LF
        // everywhere, and after its conversion the body equals the text with its CR LF turned into
        // a line feed.
        EXPECT_EQ(QUrlQuery(mail).queryItems().size(), 1);
        QString expected = text;
        EXPECT_EQ(mailBody(mail), expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

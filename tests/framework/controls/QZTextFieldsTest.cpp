/*
 * Checks four text-field controls: labels that pick a contrast colour from their background view,
 * a field that shows its border only while edited, a single-link field that sizes to its text and
 * sends an action, and a multi-link field that opens links through a shared opener. Local helpers
 * stand in for the collaborators: a delegate with a settable colour, a change counter, an opener
 * that records URLs in place of opening them, and an action target reached through the
 * "linkClicked:" selector. The last test feeds QZLinkOpener::openLink a table of addresses and
 * checks which open, how many log lines follow and that the address is not among them.
 */
#include "framework/controls/QZAutoSwitchTextField.h"
#include "framework/controls/QZHyperLinkTextField.h"
#include "framework/controls/QZLabelTextField.h"
#include "framework/controls/QZLinkOpener.h"
#include "platform/ui/EventSimulator.h"

#include "platform/ui/UiTestSupport.h"
#include "support/LogCapture.h"

#include <QLineEdit>

using namespace platform;

namespace {

// Answers the background view with whatever colour is set, which is null by default, and counts
// how often it is asked.
class FixedColour : public QZLabelTextFieldBackgroundViewDelegate {
public:
    Color labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView&) override
    {
        ++asked;
        return colour;
    }
    Color colour;
    int asked = 0;
};

class ChangeReceiver : public Weakable, public QZLabelTextFieldBackgroundViewChangeReceiver {
public:
    void labelBackgroundDidChange(QZLabelTextFieldBackgroundView&) override { ++changes; }
    int changes = 0;
};

// While alive, installs itself as the shared opener, and records each URL it is asked to open. The
// destructor clears the shared opener so later tests do not reach a destroyed object.
class StubOpener : public QZLinkOpener {
public:
    StubOpener() { QZLinkOpener::setShared(this); }
    ~StubOpener() override { QZLinkOpener::setShared(nullptr); }
    void openURL(const QUrl& url) override { opened << url.toString(); }
    QStringList opened;
};

class ActionCounter : public ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    void linkClicked() { ++clicks; }
    int clicks = 0;
};

// Chains to ActionTarget's table and adds "linkClicked:", so a control that sends that selector to
// this target calls linkClicked.
const ActionTable& ActionCounter::staticActionTable()
{
    static const ActionTable table =
        ActionTableBuilder<ActionCounter>(&ActionTarget::staticActionTable()).action("linkClicked:", &ActionCounter::linkClicked).build();
    return table;
}

QColor black()
{
    return Color::calibratedWhite(0.0).toQColor();
}

QColor white()
{
    return Color::calibratedWhite(1.0).toQColor();
}

} // namespace

class QZTextFieldsTest : public tarvik::test::UiTest {};

TEST_F(QZTextFieldsTest, LabelsDirectlyOnTheBackgroundTakeItsContrastColourOnEveryChange)
{
    // Only views added directly to the background view are recoloured; nested sits inside a plain
    // view.
    QZLabelTextFieldBackgroundView background(QRectF(0, 0, 300, 60));
    FixedColour colours;
    ChangeReceiver receiver;
    background.setColorDelegate(&colours);
    background.setBackgroundChangedDelegate(&receiver);
    auto* label = new QZLabelTextField(QRectF(10, 10, 100, 20));
    auto* button = new QZLabelTextFieldBackgroundViewButton(Button::Type::Push, QRectF(120, 10, 80, 24));
    button->setTitle(QStringLiteral("Edit"));
    auto* plain = new View(QRectF(200, 0, 100, 60));
    auto* nested = new QZLabelTextField(QRectF(0, 0, 80, 20));
    plain->addSubview(nested);
    for (View* view : {static_cast<View*>(label), static_cast<View*>(button), plain})
        background.addSubview(view);
    label->setTextColor(Qt::red);
    nested->setTextColor(Qt::red);

    // The first update, with the delegate's null colour, still notifies the change receiver once.
    background.viewDidUpdateBackgroundColor(); // the delegate answers none: colours stay
    EXPECT_EQ(label->textColor(), QColor(Qt::red));
    EXPECT_EQ(receiver.changes, 1);

    // Grey 0.5 counts as light and gives black text. The button's attributed title is recoloured
    // while its plain title text is kept.
    colours.colour = Color::calibratedWhite(0.5);
    background.viewDidUpdateBackgroundColor();
    EXPECT_EQ(label->textColor(), black());
    EXPECT_EQ(button->attributedTitle()->attributesAt(0).foregroundColor, Color::calibratedWhite(0.0));
    EXPECT_EQ(button->title(), QStringLiteral("Edit"));

    // Grey 0.49 counts as dark and gives white text, so the switch falls between 0.49 and 0.5. The
    // cached colour changes only on viewDidUpdateBackgroundColor.
    colours.colour = Color::calibratedWhite(0.49);
    EXPECT_EQ(background.cachedColor(), Color::calibratedWhite(0.5)); // kept until told of a change
    background.viewDidUpdateBackgroundColor();
    EXPECT_EQ(label->textColor(), white());
    EXPECT_EQ(button->attributedTitle()->attributesAt(0).foregroundColor, Color::calibratedWhite(1.0));
    EXPECT_EQ(nested->textColor(), QColor(Qt::red)); // not directly in the background view
    // Three updates, three change notifications, whatever colour each one brought.
    EXPECT_EQ(receiver.changes, 3);

    // Outside any background view, resetting gives the default grey of 0.4 white.
    QZLabelTextField outside;
    outside.resetTextColor();
    EXPECT_EQ(outside.textColor(), Color::calibratedWhite(0.4).toQColor());
}

TEST_F(QZTextFieldsTest, AnAutoSwitchFieldShowsItsBorderOnlyWhileEditedAndOnlyWhenSwitching)
{
    Window window(QRectF(0, 0, 300, 100));
    auto* field = new QZAutoSwitchTextField(QRectF(10, 10, 120, 22));
    window.contentView()->addSubview(field);
    field->awakeFromNib();
    window.makeKeyAndOrderFront();
    ASSERT_NE(field->lineEditor(), nullptr);
    // Shown means bordered, drawing a background, an editor with a frame and an opaque editor
    // base; all four must hold.
    const auto shown = [field] {
        return field->isBordered() && field->drawsBackground() && field->lineEditor()->hasFrame()
               && field->lineEditor()->palette().color(QPalette::Base).alpha() > 0;
    };

    EXPECT_TRUE(window.makeFirstResponder(field)); // switching off: never a border
    EXPECT_FALSE(shown());
    EXPECT_FALSE(field->lineEditor()->hasFrame());
    window.makeFirstResponder(nullptr);

    // Switching on: not first responder, so no border and a fully clear editor base. Becoming
    // first responder shows it, and resigning hides it again.
    field->setAutoSwitchInterface(true);
    EXPECT_FALSE(shown());
    EXPECT_EQ(field->lineEditor()->palette().color(QPalette::Base).alpha(), 0);
    window.makeFirstResponder(field);
    EXPECT_TRUE(shown());
    window.makeFirstResponder(nullptr);
    EXPECT_FALSE(shown());
}

TEST_F(QZTextFieldsTest, ALinkFieldNarrowsToItsTextButNeverBeyondItsLoadedWidth)
{
    QZHyperLinkTextField field(QRectF(10, 10, 200, 24));
    // awakeFromNib records the 200-point loaded width as the upper limit for later resizes.
    field.awakeFromNib();
    field.setStringValue(QStringLiteral("Weather data by a provider with a long and winding name"));
    EXPECT_EQ(field.frame().width(), 200); // wider: clipped at the loaded width
    // Short text narrows the field to its fitting width rounded up. A longer text widens it again,
    // still under 200, and text wider than 200 is clamped at 200. The left edge stays at x = 10
    // throughout.
    field.setStringValue(QStringLiteral("Provider"));
    const double narrow = field.frame().width();
    EXPECT_LT(narrow, 200);
    EXPECT_EQ(narrow, std::ceil(field.fittingSize().width()));
    field.setStringValue(QStringLiteral("Provider Two"));
    EXPECT_GT(field.frame().width(), narrow);
    EXPECT_LT(field.frame().width(), 200);
    field.setStringValue(QStringLiteral("Weather data by a provider with a long and winding name"));
    EXPECT_EQ(field.frame().width(), 200); // back to the loaded width, not the last narrow one
    EXPECT_EQ(field.frame().x(), 10);

    // The link text is underlined in the link colour, and a dark background gives a different link
    // colour.
    const TextAttributes& link = field.attributedStringValue()->attributesAt(0);
    EXPECT_EQ(link.underline, UnderlineStyle::Single);
    EXPECT_EQ(link.foregroundColor, field.linkTextColor());
    field.setDarkBackground(true);
    EXPECT_NE(field.linkTextColor(), link.foregroundColor);

    QZHyperLinkTextField inCode(QRectF(0, 0, 50, 20)); // not loaded: never resized
    inCode.setStringValue(QStringLiteral("A much longer credit line"));
    EXPECT_EQ(inCode.frame().width(), 50);
}

TEST_F(QZTextFieldsTest, ALinkFieldSendsItsActionOnAClickOnlyWithTargetAndAction)
{
    Window window(QRectF(0, 0, 300, 100));
    auto* field = new QZHyperLinkTextField(QRectF(10, 10, 200, 24));
    window.contentView()->addSubview(field);
    field->setStringValue(QStringLiteral("Provider"));
    window.makeKeyAndOrderFront();
    ActionCounter counter;
    EventSimulator input(window);

    // A click sends the action only when both a target and an action are set. The first two clicks
    // each lack one of them, so only the third counts.
    field->setAction(QStringLiteral("linkClicked:"));
    input.click(QPointF(20, 20)); // no target
    field->setTarget(&counter);
    field->setAction(QString());
    input.click(QPointF(20, 20)); // no action
    EXPECT_EQ(counter.clicks, 0);
    field->setAction(QStringLiteral("linkClicked:"));
    input.click(QPointF(20, 20));
    EXPECT_EQ(counter.clicks, 1);

    // One tracking area, for cursor updates while the window is key.
    field->updateTrackingAreas();
    ASSERT_EQ(field->trackingAreas().size(), 1u);
    EXPECT_EQ(field->trackingAreas()[0]->options(), unsigned(TrackingCursorUpdate | TrackingActiveInKeyWindow));
}

namespace {

// Builds an attributed string with one run per pair, setting that run's link to the URL; an empty
// QString gives a run with no link address.
AttributedString linked(std::initializer_list<std::pair<QString, QString>> parts)
{
    AttributedString text;
    for (const auto& [words, url] : parts) {
        TextAttributes attributes;
        attributes.link = url;
        text.append(words, attributes);
    }
    return text;
}

} // namespace

TEST_F(QZTextFieldsTest, AMultiLinkFieldTracksAndOpensEachLinkOnceWhereverItWraps)
{
    StubOpener opener;
    Window window(QRectF(0, 0, 400, 200));
    auto* field = new QZHyperlinkTextField2(QRectF(10, 10, 150, 120));
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
    EventSimulator input(window);

    // With no text there is no link info and no tracking area. Text without any link gives info
    // but still no tracking area.
    field->updateTrackingAreas();
    EXPECT_FALSE(field->hyperlinkInfos().has_value()); // empty
    EXPECT_TRUE(field->trackingAreas().empty());
    field->setAttributedStringValue(linked({{QStringLiteral("No links at all here"), QString()}}));
    field->updateTrackingAreas();
    EXPECT_TRUE(field->trackingAreas().empty());

    field->setAttributedStringValue(linked({{QStringLiteral("Maps "), QStringLiteral("https://maps.example.org/")},
                                            {QStringLiteral("and "), QString()},
                                            {QStringLiteral("weather by a provider with a long name"), QStringLiteral("mailto:credits@example.org")}}));
    // Each info is one rect of one link on one line. The long mailto link wraps, so it takes two
    // or more entries, and there is one tracking area per entry.
    const auto infos = field->hyperlinkInfos();
    ASSERT_TRUE(infos.has_value());
    ASSERT_GE(infos->size(), 3u); // the second link wraps over more than one line
    EXPECT_EQ((*infos)[0].url, QStringLiteral("https://maps.example.org/"));
    EXPECT_EQ((*infos)[1].url, QStringLiteral("mailto:credits@example.org"));
    EXPECT_EQ((*infos)[2].url, QStringLiteral("mailto:credits@example.org"));
    field->updateTrackingAreas();
    EXPECT_EQ(field->trackingAreas().size(), infos->size());
    EXPECT_EQ(field->trackingAreas()[0]->options(), unsigned(TrackingMouseEnteredAndExited | TrackingActiveAlways));

    // Converts field coordinates to window coordinates (nullptr target) for the simulated click.
    const auto clickAt = [&](QPointF inField) { input.click(field->convertPointToView(inField, nullptr)); };
    const QRectF first = (*infos)[0].rect, second = (*infos)[1].rect;
    // Between the first and second link rects lies the unlinked "and", so nothing opens. Clicking
    // the wrapped part opens the mailto link once; clicking the first link brings the count to 2.
    clickAt(QPointF((first.right() + second.left()) / 2, first.center().y())); // on "and"
    EXPECT_TRUE(opener.opened.isEmpty());
    clickAt((*infos)[2].rect.center()); // the wrapped part of the second link
    EXPECT_EQ(opener.opened, QStringList{QStringLiteral("mailto:credits@example.org")});
    clickAt(first.center());
    EXPECT_EQ(opener.opened.size(), 2);
    // Near the field's top right corner, clear of any link rect, no link opens.
    clickAt(QPointF(field->bounds().width() - 2, 2)); // below and beside the text
    EXPECT_EQ(opener.opened.size(), 2);
}

TEST_F(QZTextFieldsTest, OnlyWebAndMailLinksAreOpened)
{
    StubOpener opener;
    tarvik::test::LogCapture log;
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("https://example.org/a?b=c"), true},
        {QStringLiteral("HTTP://example.org"), true},
        {QStringLiteral("mailto:someone@example.org"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("tarvik-helper://run?cmd=rm"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("http:///no-host"), false},
        {QStringLiteral("no scheme at all"), false},
    };
    // http and https are accepted whatever the scheme's case, as is mailto. file, an unknown
    // scheme, javascript, http without a host and text with no scheme are refused.
    for (const auto& [address, opens] : cases)
        EXPECT_EQ(QZLinkOpener::openLink(address), opens) << address.toStdString();
    // Three opened, and one log line for each of the five refusals.
    EXPECT_EQ(opener.opened.size(), 3);
    EXPECT_EQ(log.lines.size(), 5);
    EXPECT_FALSE(log.lines.join(' ').contains(QStringLiteral("passwd"))); // the address itself is not logged

    // A set application scheme is opened as well; an empty one turns that off again.
    QZLinkOpener::setApplicationScheme(QStringLiteral("tarvik"));
    EXPECT_TRUE(QZLinkOpener::openLink(QStringLiteral("tarvik://activity/42")));
    QZLinkOpener::setApplicationScheme(QString());
    EXPECT_FALSE(QZLinkOpener::openLink(QStringLiteral("tarvik://activity/42")));

    // Through the field: a "file:" link opens nothing.
    Window window(QRectF(0, 0, 300, 100));
    auto* field = new QZHyperlinkTextField2(QRectF(10, 10, 250, 40));
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
    field->setAttributedStringValue(linked({{QStringLiteral("Open the file"), QStringLiteral("file:///tmp/x")}}));
    const auto infos = field->hyperlinkInfos();
    ASSERT_TRUE(infos.has_value());
    // The four opened so far are the three accepted cases and the application link; clicking a
    // file link in the field adds none.
    EventSimulator(window).click(field->convertPointToView((*infos)[0].rect.center(), nullptr));
    EXPECT_EQ(opener.opened.size(), 4);
}

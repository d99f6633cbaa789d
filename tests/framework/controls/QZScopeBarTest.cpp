/*
 * Tests QZScopeBar through its layout model, item measuring, state colours and drawing, and
 * pointer, keyboard and menu interaction. The fixture gives the bar a 600x30 host layer and the
 * same bold small-font attributes for both attribute sets. It also installs a recorder delegate
 * that logs each select, popup and drag callback as a string, so tests can compare the order of
 * calls. Frames are read from item layers only after layOut has called updateLayoutForBounds. The
 * numbers asserted throughout are a 4-point side margin, 2 points between items, and layer
 * coordinates with y growing upwards.
 */
#include "framework/controls/QZScopeBar.h"
#include "framework/controls/QZScopeBarColors.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Menu.h"

#include "platform/ui/UiTestSupport.h"

#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

TextAttributes buttonAttributes()
{
    TextAttributes attributes;
    attributes.font = Font::boldSystemFont(Font::smallSystemFontSize());
    return attributes;
}

// Measures a title with the buttons' own attributes and no size limit, so the result can be
// compared with what the bar reserves for that title.
double titleWidth(const QString& title)
{
    return textBoundingRect(title, QSizeF(0, 0), UsesLineFragmentOrigin, buttonAttributes()).width();
}

// Logs each delegate callback as one string, so a test can assert both which callbacks fired and
// in what order.
class ScopeBarRecorder : public QZScopeBarDelegate {
public:
    void QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton& button) override
    {
        log << QStringLiteral("select ") + button.title();
    }
    void QZScopeBarDidSelectPopupForButton(QZScopeBar&, QZScopeBarButton& button) override
    {
        // Records whether the button is still pressed while the popup callback runs, so tests can
        // tell when that state is cleared relative to the call.
        log << QStringLiteral("popup ") + button.title() + (button.pressed() ? QStringLiteral(" pressed") : QString());
    }
    void QZScopeBarRequestsDragStartForButton(QZScopeBar&, QZScopeBarButton& button, QPointF location,
                                              const Image& image) override
    {
        log << QStringLiteral("drag ") + button.title();
        // Only the most recent drag is kept; an earlier drag's location and image are overwritten.
        dragLocation = location;
        dragImage = image;
    }
    QStringList log;
    QPointF dragLocation;
    Image dragImage;
};

class QZScopeBarTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Anchored at its origin corner so that the item frames read in the tests are in the
        // host's own coordinates.
        host->setAnchorPoint(QPointF(0, 0));
        host->setBounds(QRectF(0, 0, 600, 30));
        bar.setDelegate(&recorder);
    }
    // Frames change only through updateLayoutForBounds, so every test that reads a frame first
    // passes through here.
    void layOut(double width, double height = 30)
    {
        host->setBounds(QRectF(0, 0, width, height));
        bar.updateLayoutForBounds(host->bounds());
    }
    QRectF frameOf(const QZScopeBarButton* button) const { return button->layer()->frame(); }
    QPointF centreOf(const QZScopeBarButton* button) const { return frameOf(button).center(); }
    // Six points in from the left edge at mid-height lands in the title part, away from the popup
    // part at the right end of a split item.
    QPointF titleAreaOf(const QZScopeBarButton* button) const
    {
        return QPointF(frameOf(button).x() + 6, frameOf(button).center().y());
    }
    // Three points in from the right edge lands inside the popup part, which is 19 points wide in
    // ItemMeasuring.
    QPointF popupPartOf(const QZScopeBarButton* button) const
    {
        return QPointF(frameOf(button).right() - 3, frameOf(button).center().y());
    }
    // One full click: a press and a release at the same point, with 0 as the release's last
    // argument.
    void click(QPointF point)
    {
        bar.respondToClickOrTapAtPoint(point);
        bar.respondToClickOrTapEndAtPoint(point, 0);
    }

    LayerRef host = Layer::make();
    // host must stay declared above bar, since members are initialised in declaration order and
    // bar is built from host.
    QZScopeBar bar{host, buttonAttributes(), buttonAttributes()};
    ScopeBarRecorder recorder;
};

std::shared_ptr<Menu> menuWithTwoItems()
{
    auto menu = std::make_shared<Menu>(QStringLiteral("Menu"));
    menu->addItem(QStringLiteral("One"), QString());
    menu->addItem(QStringLiteral("Two"), QString());
    return menu;
}

} // namespace

// Layout (model)

TEST_F(QZScopeBarTest, AnEmptyBarMeasuresNothingAndPlacesNothing)
{
    // An empty bar measures zero in both one-row and multiline mode, and laying it out adds no
    // layers to the host.
    EXPECT_EQ(bar.sizeInFrame(host->bounds()), QSizeF(0, 0));
    bar.setMultiline(true);
    EXPECT_EQ(bar.sizeInFrame(host->bounds()), QSizeF(0, 0));
    bar.updateLayoutForBounds(host->bounds());
    EXPECT_TRUE(host->sublayers().empty());
}

TEST_F(QZScopeBarTest, ClearKeepsPermanentItemsInOrder)
{
    bar.addButton(QStringLiteral("a"), {}, {});
    bar.addButton(QStringLiteral("tool"), {}, {})->setPermanent(true);
    bar.addLabel(QStringLiteral("b"));
    bar.addButton(QStringLiteral("pin"), {}, {}, 1)->setPermanent(true);
    bar.addSeparator();
    // clear removes only the non-permanent items; the two permanent ones keep the order in which
    // they were added, whatever their group.
    bar.clear();
    ASSERT_EQ(bar.items().size(), 2u);
    EXPECT_EQ(bar.items()[0]->title(), QStringLiteral("tool"));
    EXPECT_EQ(bar.items()[1]->title(), QStringLiteral("pin"));
    EXPECT_EQ(host->sublayers().size(), 2u); // the removed items' layers left the host
}

TEST_F(QZScopeBarTest, OneRowPlacesLeftGroupFromTheLeftAndRightGroupFromTheRight)
{
    QZScopeBarButton* a = bar.addButton(QStringLiteral("Running"), {}, {});
    QZScopeBarButton* r1 = bar.addButton(QStringLiteral("All"), {}, {}, 1);
    QZScopeBarButton* b = bar.addButton(QStringLiteral("Cycling"), {}, {});
    QZScopeBarButton* r2 = bar.addButton(QStringLiteral("None"), {}, {}, 1);
    // With four items the measured width is the four preferred widths plus three 2-point gaps plus
    // 4 points of margin on each side, and the height is one item height plus 5.
    const QSizeF size = bar.sizeInFrame(QRectF(0, 0, 600, 30));
    const double widths = a->preferredSize().width() + b->preferredSize().width() + r1->preferredSize().width() +
                          r2->preferredSize().width();
    EXPECT_DOUBLE_EQ(size.width(), widths + 3 * 2 + 8);
    EXPECT_DOUBLE_EQ(size.height(), a->preferredSize().height() + 5);
    layOut(600);
    EXPECT_TRUE(bar.allItemsFit());
    // In a 30-point host the first left item starts at the 4-point margin, 2 points up from the
    // bottom edge.
    EXPECT_EQ(frameOf(a).topLeft(), QPointF(4, 2));
    EXPECT_DOUBLE_EQ(frameOf(b).x(), 4 + a->preferredSize().width() + 2);
    // The right group fills from the right: r1, added first, ends at 600 - 4 = 596, and r2 sits 2
    // points to its left.
    EXPECT_DOUBLE_EQ(frameOf(r1).right(), 596); // the first right-aligned item is the rightmost
    EXPECT_DOUBLE_EQ(frameOf(r2).right(), frameOf(r1).x() - 2);
}

TEST_F(QZScopeBarTest, AHiddenItemKeepsItsSlotButIsNotHit)
{
    QZScopeBarButton* a = bar.addButton(QStringLiteral("One"), {}, {});
    QZScopeBarButton* hidden = bar.addButton(QStringLiteral("Two"), {}, {});
    QZScopeBarButton* c = bar.addButton(QStringLiteral("Three"), {}, {});
    hidden->setHidden(true);
    layOut(600);
    // The hidden item keeps its width in the row, so c starts after both earlier widths and their
    // two gaps.
    EXPECT_DOUBLE_EQ(frameOf(c).x(), 4 + a->preferredSize().width() + 2 + hidden->preferredSize().width() + 2);
    EXPECT_EQ(bar.findButtonAtPoint(centreOf(hidden)), nullptr);
    EXPECT_EQ(bar.findButtonAtPoint(centreOf(c)), c);
    // The bottom-right corner, past every item, hits nothing.
    EXPECT_EQ(bar.findButtonAtPoint(QPointF(599, 29)), nullptr);
}

TEST_F(QZScopeBarTest, NarrowOneRowShrinksLeftTitlesFirstThenRightOnesThenOverflows)
{
    QZScopeBarButton* left = bar.addButton(QStringLiteral("A rather long left title"), {}, {});
    QZScopeBarButton* right = bar.addButton(QStringLiteral("A rather long right title"), {}, {}, 1);
    const QSizeF full = bar.sizeInFrame(QRectF(0, 0, 1000, 30));
    const double leftWidth = left->preferredSize().width(), rightWidth = right->preferredSize().width();

    // 20 points too narrow: only the left title gives them up.
    bar.sizeInFrame(QRectF(0, 0, full.width() - 20, 30));
    EXPECT_TRUE(bar.allItemsFit());
    EXPECT_DOUBLE_EQ(left->preferredSize().width(), leftWidth - 20);
    EXPECT_DOUBLE_EQ(right->preferredSize().width(), rightWidth);

    // More than the left title can give: the right one gives the rest.
    const double extra = left->shrinkableWidth() + 10;
    bar.sizeInFrame(QRectF(0, 0, full.width() - extra, 30));
    EXPECT_TRUE(bar.allItemsFit());
    EXPECT_DOUBLE_EQ(left->preferredSize().width(), leftWidth - left->shrinkableWidth());
    EXPECT_DOUBLE_EQ(right->preferredSize().width(), rightWidth - 10);

    // Too narrow for both: each keeps 15 points of title, the right group follows the left one.
    layOut(60);
    EXPECT_FALSE(bar.allItemsFit());
    EXPECT_DOUBLE_EQ(left->preferredSize().width(), leftWidth - left->shrinkableWidth());
    EXPECT_DOUBLE_EQ(frameOf(right).x(), frameOf(left).right() + 2);
    EXPECT_GT(frameOf(right).right(), 60); // clipped by the host
}

TEST_F(QZScopeBarTest, CenterItemsCentresTheLeadingLeftItemsOnly)
{
    QZScopeBarButton* a = bar.addButton(QStringLiteral("Week"), {}, {});
    QZScopeBarButton* b = bar.addButton(QStringLiteral("Month"), {}, {});
    QZScopeBarButton* r = bar.addButton(QStringLiteral("Today"), {}, {}, 1);
    bar.setCenterItems(true);
    layOut(400);
    const double group = a->preferredSize().width() + 2 + b->preferredSize().width();
    // The left items are centred in 400 - 8 = 392 points and the offset is truncated: a 101-point
    // group starts at 4 + trunc(145.5) = 149.
    EXPECT_DOUBLE_EQ(frameOf(a).x(), 4 + std::trunc((392 - group) / 2));
    // Centring moves only the left group; the right item still ends at 400 - 4.
    EXPECT_DOUBLE_EQ(frameOf(r).right(), 396);
}

TEST_F(QZScopeBarTest, SeveralRowsSpreadFullRowsAndPackTheLastRow)
{
    bar.setMultiline(true);
    std::vector<QZScopeBarButton*> items;
    for (const char* title : {"Swimming", "Cycling", "Running", "Walking", "Rowing", "Skiing"})
        items.push_back(bar.addButton(QString::fromLatin1(title), {}, {}));
    // sizeInFrame on an item with an empty frame gives that item's full width, which the test uses
    // before the bar measures anything.
    const double w0 = items[0]->sizeInFrame({}).width();
    const double w1 = items[1]->sizeInFrame({}).width();
    const double w2 = items[2]->sizeInFrame({}).width();
    // Three widths plus two 2-point gaps exactly fill a row, and 3 spare points are too few for a
    // fourth item, so the six items make two rows.
    const double rowWidth = w0 + w1 + w2 + 4 + 3; // three items fit, a fourth does not
    const QSizeF size = bar.sizeInFrame(QRectF(0, 0, rowWidth + 8, 200));
    EXPECT_DOUBLE_EQ(size.width(), rowWidth + 8);
    const double h = items[0]->preferredSize().height();
    // Two rows: two item heights, one 2-point gap between the rows, and 5 points more, as on a
    // single row.
    EXPECT_DOUBLE_EQ(size.height(), 2 * h + 2 + 5);

    layOut(rowWidth + 8, size.height());
    // Rows fill from the top down in y-up coordinates, so the first row ends 3 points below the
    // measured height.
    const double top = size.height() - 3;
    EXPECT_EQ(frameOf(items[0]).topLeft(), QPointF(4, top - h)); // first at the left edge
    EXPECT_DOUBLE_EQ(frameOf(items[2]).right(), 4 + rowWidth);  // last flush right
    // In a full row the spare width is spread between the items, so the gaps there are wider than
    // 2 points.
    EXPECT_GT(frameOf(items[1]).x(), frameOf(items[0]).right() + 2);
    EXPECT_DOUBLE_EQ(frameOf(items[3]).y(), top - h - 2 - h);
    EXPECT_DOUBLE_EQ(frameOf(items[3]).x(), 4);
    // The last row is not spread: its items are packed from the left with 2-point gaps.
    EXPECT_DOUBLE_EQ(frameOf(items[4]).x(), frameOf(items[3]).right() + 2); // last row packed
}

TEST_F(QZScopeBarTest, AnItemWiderThanTheRowStandsAloneWithoutAnEmptyRow)
{
    bar.setMultiline(true);
    QZScopeBarButton* wide = bar.addButton(QStringLiteral("A title far wider than the bar"), {}, {});
    QZScopeBarButton* next = bar.addButton(QStringLiteral("Next"), {}, {});
    const double h = wide->sizeInFrame({}).height();
    const QSizeF size = bar.sizeInFrame(QRectF(0, 0, 80, 200));
    // The over-wide item takes the first row alone and the next item takes the second, so the
    // height counts exactly two rows with no empty row before the wide one.
    EXPECT_DOUBLE_EQ(size.height(), 2 * h + 2 + 5);
    layOut(80, size.height());
    EXPECT_DOUBLE_EQ(frameOf(wide).y(), size.height() - 3 - h);
    EXPECT_DOUBLE_EQ(frameOf(next).y(), size.height() - 3 - h - 2 - h);
}

TEST_F(QZScopeBarTest, APlaceholderFitsBetweenTheGroupsOrPushesThem)
{
    QZScopeBarButton* left = bar.addButton(QStringLiteral("Heart rate"), {}, {});
    QZScopeBarButton* right = bar.addButton(QStringLiteral("Speed"), {}, {}, 1);
    layOut(600);
    const QRectF leftBefore = frameOf(left), rightBefore = frameOf(right);
    bar.showPlaceHolderButton(QStringLiteral("Power"), Color::black(), {}, nullptr, false);
    ASSERT_NE(bar.placeHolder(), nullptr);
    // The placeholder reports draggingIn, goes 2 points after the left group, leaves both groups
    // where they were, and is not counted in items().
    EXPECT_TRUE(bar.placeHolder()->draggingIn());
    EXPECT_DOUBLE_EQ(frameOf(bar.placeHolder()).x(), leftBefore.right() + 2);
    EXPECT_EQ(frameOf(left), leftBefore);
    EXPECT_EQ(frameOf(right), rightBefore);
    EXPECT_EQ(bar.items().size(), 2u);
    bar.hidePlaceHolderButton();
    EXPECT_EQ(bar.placeHolder(), nullptr);
    // Hiding the placeholder takes its layer off the host again, leaving only the two items'
    // layers.
    EXPECT_EQ(host->sublayers().size(), 2u);

    // Narrow: the left group moves left to the margin and the right group right.
    layOut(leftBefore.width() + rightBefore.width() + 20);
    bar.showPlaceHolderButton(QStringLiteral("A long placeholder"), {}, {}, nullptr, false);
    const QRectF marker = frameOf(bar.placeHolder());
    EXPECT_DOUBLE_EQ(marker.x(), 4);
    EXPECT_LT(frameOf(left).x(), 4);
    // rightBefore.x() - 600 + width is where the right item would stand after a plain relayout,
    // since the right group is anchored to the right edge; the placeholder pushes it further right
    // than that.
    EXPECT_GT(frameOf(right).x(), rightBefore.x() - 600 + host->bounds().width());
}

TEST_F(QZScopeBarTest, ButtonRepresentingObjectMatchesIdentityNotEquality)
{
    auto object = std::make_shared<QString>(QStringLiteral("run"));
    auto equal = std::make_shared<QString>(QStringLiteral("run"));
    QZScopeBarButton* button = bar.addButton(QStringLiteral("Run"), {}, {});
    button->setRepresentedObject(object);
    // Lookup compares object addresses: a second string with the same text finds nothing, and
    // removing by it leaves the item in place.
    EXPECT_EQ(bar.buttonRepresentingObject(object.get()), button);
    EXPECT_EQ(bar.buttonRepresentingObject(equal.get()), nullptr);
    bar.removeButtonRepresentingObject(equal.get());
    EXPECT_EQ(bar.items().size(), 1u);
    bar.removeButtonRepresentingObject(object.get());
    EXPECT_TRUE(bar.items().empty());
    // Removing the matching item also takes its layer off the host.
    EXPECT_TRUE(host->sublayers().empty());
}

// Items

TEST_F(QZScopeBarTest, ItemMeasuring)
{
    QZScopeBarButton* empty = bar.addButton(QString(""), {}, {});
    QZScopeBarButton* space = bar.addButton(QStringLiteral(" "), {}, {});
    // An empty title and a single space measure the same, and neither measures to zero height.
    EXPECT_EQ(empty->sizeInFrame({}), space->sizeInFrame({}));
    EXPECT_GT(empty->preferredSize().height(), 0);

    QZScopeBarButton* nothing = bar.addButton(QString(), {}, {});
    // A null QString, unlike an empty one, gives a zero size and no image representation.
    EXPECT_EQ(nothing->sizeInFrame({}), QSizeF(0, 0));
    EXPECT_TRUE(nothing->imageRepresentation().isNull());
    layOut(600);
    // An item's image representation is only checked after a layout has run.
    EXPECT_FALSE(space->imageRepresentation().isNull());

    // At least 15 points of title stay: a narrow title gives nothing up.
    QZScopeBarButton* narrow = bar.addButton(QStringLiteral("i"), {}, {});
    narrow->sizeInFrame({});
    ASSERT_LT(titleWidth(QStringLiteral("i")), 15);
    // A title always keeps at least 15 points, so a title narrower than that can give up nothing.
    EXPECT_EQ(narrow->shrinkableWidth(), 0);
    const QString longTitle = QStringLiteral("A title that is well over a hundred points wide");
    QZScopeBarButton* wide = bar.addButton(longTitle, {}, {});
    wide->sizeInFrame({});
    // A wide title can give up its width minus 15, truncated: a 140.6-point title gives up
    // trunc(125.6) = 125.
    EXPECT_EQ(wide->shrinkableWidth(), std::trunc(titleWidth(longTitle) - 15));

    // A menu adds the popup part.
    QZScopeBarButton* popup = bar.addButton(QStringLiteral("Laps"), {}, {});
    const double plain = popup->sizeInFrame({}).width();
    popup->setMenu(menuWithTwoItems());
    // Adding a menu widens the item by 13 points, and popupButtonWidth reports 19; drag indicators
    // then add another 52 points.
    EXPECT_EQ(popup->sizeInFrame({}).width(), plain + 13);
    EXPECT_EQ(popup->popupButtonWidth(), 19);
    popup->setShowsDragIndicators(true);
    EXPECT_EQ(popup->sizeInFrame({}).width(), plain + 13 + 52);
    EXPECT_EQ(QZImageCache::imageNamed(QStringLiteral("QZScopeBarButtonDragIndicatorLeft")).size().width(), 20);
}

TEST(QZScopeBarColorsTest, StateColours)
{
    // Builds an opaque grey from an 8-bit level given the same value for red, green and blue.
    const auto grey = [](int v) { return Color::calibratedRGB(v / 255.0, v / 255.0, v / 255.0); };
    EXPECT_EQ(QZScopeBarColors::itemBackgroundColor(true, false, false, false), grey(111));
    EXPECT_EQ(QZScopeBarColors::itemBackgroundColor(false, true, false, false), grey(153));
    EXPECT_EQ(QZScopeBarColors::itemBackgroundColor(true, true, true, false), grey(91));
    // With all four flags set, no background colour is returned.
    EXPECT_TRUE(QZScopeBarColors::itemBackgroundColor(true, true, true, true).isNull());
    EXPECT_EQ(QZScopeBarColors::itemPopupMenuBackgroundColor(false, false, true, false, false),
              Color::calibratedWhite(0, 0.15));
    EXPECT_EQ(QZScopeBarColors::itemPopupMenuBackgroundSeparatorColor(false, true, false, false, false),
              Color::calibratedWhite(0, 0.25));
    EXPECT_EQ(QZScopeBarColors::itemTextColor(false, false, false, true, false, {}), grey(65));
}

// Renders one item alone and answers the colour at a point of its layer (y-up).
QColor pixelOf(QZScopeBarButton& button, QPointF point)
{
    const QRectF bounds = button.layer()->bounds();
    const Image image = Image::drawn(bounds.size(), 1.0, [&](QPainter& painter) { button.drawLayer(*button.layer(), painter); });
    return image.bitmap().pixelColor(int(point.x()), int(bounds.height() - point.y()));
}

TEST_F(QZScopeBarTest, ItemStatesShowTheirBackgroundBehindTheTitle)
{
    QZScopeBarButton* item = bar.addButton(QStringLiteral("Title"), {}, {});
    QZScopeBarButton* popup = bar.addButton(QStringLiteral("Menu"), {}, {});
    popup->setMenu(menuWithTwoItems());
    QZScopeBarButton* label = bar.addLabel(QStringLiteral("Label"));
    layOut(600);
    // Four points in from the left at mid-height is on the item's background but ahead of its
    // title text.
    const QPointF inside(4, item->layer()->bounds().height() / 2);
    EXPECT_EQ(pixelOf(*item, inside).alpha(), 0); // normal: no background
    item->setHighlighted(true);
    // The states stack: highlighted gives grey 153, adding selected gives 111, adding pressed
    // gives 91, and disabling the item removes the background entirely.
    EXPECT_EQ(pixelOf(*item, inside), QColor(153, 153, 153));
    item->setSelected(true);
    EXPECT_EQ(pixelOf(*item, inside), QColor(111, 111, 111));
    item->setPressed(true);
    EXPECT_EQ(pixelOf(*item, inside), QColor(91, 91, 91));
    item->setEnabled(false);
    EXPECT_EQ(pixelOf(*item, inside).alpha(), 0);

    // The popup part's background when highlighted: black at alpha 0.15.
    popup->setPopupHighlighted(true);
    const QRectF bounds = popup->layer()->bounds();
    // Six points in from the right edge falls inside the popup part.
    const QColor part = pixelOf(*popup, QPointF(bounds.width() - 6, bounds.height() / 2));
    // QColor::black() is the CMYK black component, so 255 means the sampled pixel is pure black
    // before its alpha is taken into account.
    EXPECT_EQ(part.black(), 255);
    EXPECT_NEAR(part.alphaF(), 0.15, 0.01);

    // A label shows the strip behind it, not an item background.
    const QColor strip = pixelOf(*label, QPointF(2, label->layer()->bounds().height() / 2));
    // A label draws the strip's translucent colour at alpha about 0.2 rather than an item
    // background.
    EXPECT_NEAR(strip.alphaF(), 0.2, 0.01);
}

// Interaction

TEST_F(QZScopeBarTest, SplitItemSelectsOnReleaseWhileItsPopupPartOpensAtOnce)
{
    QZScopeBarButton* split = bar.addButton(QStringLiteral("Laps"), {}, {});
    split->setMenu(menuWithTwoItems());
    layOut(600);

    // A press on the title part of a split item only marks it pressed; selection and the delegate
    // call wait for the release.
    bar.respondToClickOrTapAtPoint(titleAreaOf(split));
    EXPECT_TRUE(split->pressed());
    EXPECT_TRUE(recorder.log.isEmpty());
    bar.respondToClickOrTapEndAtPoint(titleAreaOf(split), 0);
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("select Laps")});
    EXPECT_TRUE(split->selected());
    EXPECT_TRUE(split->highlighted());

    recorder.log.clear();
    // A press on the popup part calls the delegate at once, while the item is still pressed; the
    // pressed flags are cleared once the popup has been displayed.
    bar.respondToClickOrTapAtPoint(popupPartOf(split));
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("popup Laps pressed")});
    EXPECT_TRUE(bar.didDisplayPopup());
    EXPECT_FALSE(split->pressed());
    EXPECT_FALSE(split->popupPressed());
    bar.respondToClickOrTapEndAtPoint(popupPartOf(split), 0);
    // The release ends the popup display but leaves the popup part highlighted.
    EXPECT_FALSE(bar.didDisplayPopup());
    EXPECT_TRUE(split->popupHighlighted());

    split->setSplitPopupButton(false);
    recorder.log.clear();
    // Once the item is no longer split, a click anywhere on it opens the popup instead of
    // selecting it.
    click(titleAreaOf(split));
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("popup Laps pressed")});
}

TEST_F(QZScopeBarTest, ReleasingOutsideSelectsNothingAndComingBackPressesAgain)
{
    QZScopeBarButton* a = bar.addButton(QStringLiteral("One"), {}, {});
    QZScopeBarButton* b = bar.addButton(QStringLiteral("Two"), {}, {});
    layOut(600);
    bar.respondToClickOrTapAtPoint(centreOf(a));
    // Dragging off the pressed item releases it, and coming back over it presses it again.
    bar.respondToMouseDragToPoint(centreOf(b), 30, 0);
    EXPECT_FALSE(a->pressed());
    bar.respondToMouseDragToPoint(centreOf(a), 1, 0);
    EXPECT_TRUE(a->pressed());
    bar.respondToMouseDragToPoint(centreOf(b), 30, 0);
    // A release over another item selects nothing and calls nothing, even though the press started
    // on a.
    bar.respondToClickOrTapEndAtPoint(centreOf(b), 0);
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_EQ(bar.findSelectedButton(), nullptr);

    bar.respondToClickOrTapAtPoint(centreOf(a));
    // Leaving the bar entirely and returning to a still lets the release select it.
    bar.respondToMouseDragToPoint(QPointF(599, 29), 300, 0);
    bar.respondToMouseDragToPoint(centreOf(a), 1, 0);
    bar.respondToClickOrTapEndAtPoint(centreOf(a), 0);
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("select One")});
}

TEST_F(QZScopeBarTest, OnlySelectedItemsDragAfterFourPoints)
{
    QZScopeBarButton* a = bar.addButton(QStringLiteral("One"), {}, {});
    layOut(600);
    const QPointF start = centreOf(a);
    // Not selected: a drag is only a press.
    bar.respondToClickOrTapAtPoint(start);
    bar.respondToMouseDragToPoint(start + QPointF(1, 0), 10, 0);
    EXPECT_TRUE(recorder.log.isEmpty());
    bar.respondToClickOrTapEndAtPoint(start, 0);
    EXPECT_TRUE(a->selected());

    recorder.log.clear();
    bar.respondToClickOrTapAtPoint(start);
    bar.respondToMouseDragToPoint(start + QPointF(3, 0), 3, 0);
    EXPECT_TRUE(recorder.log.isEmpty());
    // Once the item is selected, a 3-point move does nothing and a 4-point move starts the drag
    // and clears pressed.
    bar.respondToMouseDragToPoint(start + QPointF(4, 0), 4, 0);
    ASSERT_EQ(recorder.log, QStringList{QStringLiteral("drag One")});
    EXPECT_FALSE(a->pressed());
    // The drag location keeps the press offset: for an item starting at x 4 whose centre is 24, a
    // move to 28 reports x 8, which is the item's origin moved by the drag.
    EXPECT_EQ(recorder.dragLocation, start + QPointF(4, 0) - (start - frameOf(a).topLeft()));
    EXPECT_FALSE(recorder.dragImage.isNull());

    recorder.log.clear();
    // With dragging turned off, the same move on a selected item starts no drag.
    bar.setButtonsDragable(false);
    bar.respondToClickOrTapAtPoint(start);
    bar.respondToMouseDragToPoint(start + QPointF(1, 0), 10, 0);
    EXPECT_TRUE(recorder.log.isEmpty());
}

TEST_F(QZScopeBarTest, SelectionModes)
{
    QZScopeBarButton* a = bar.addButton(QStringLiteral("One"), {}, {});
    QZScopeBarButton* b = bar.addButton(QStringLiteral("Two"), {}, {});
    layOut(600);
    // In mode 1, a click toggles an item without touching the others, and each of the three clicks
    // reports a select.
    bar.setButtonMode(1);
    click(centreOf(a));
    click(centreOf(b));
    EXPECT_TRUE(a->selected() && b->selected());
    click(centreOf(a));
    EXPECT_FALSE(a->selected());
    EXPECT_EQ(recorder.log.size(), 3);

    // In mode 2, a click still reports the select but leaves neither item selected.
    bar.setButtonMode(2);
    click(centreOf(a));
    EXPECT_FALSE(a->selected());
    EXPECT_FALSE(b->selected());
    EXPECT_EQ(recorder.log.last(), QStringLiteral("select One"));
}

TEST_F(QZScopeBarTest, DisabledBarAndItemIgnoreThePointer)
{
    QZScopeBarButton* a = bar.addButton(QStringLiteral("One"), {}, {});
    QZScopeBarButton* b = bar.addButton(QStringLiteral("Two"), {}, {});
    layOut(600);
    bar.respondToMoveAtPoint(centreOf(a));
    ASSERT_TRUE(a->highlighted());
    bar.setEnabled(false);
    bar.respondToMouseExit();
    // A disabled bar ignores mouse exit, so a's highlight stays, and it ignores clicks as well.
    EXPECT_TRUE(a->highlighted());
    click(centreOf(b));
    EXPECT_TRUE(recorder.log.isEmpty());
    bar.setEnabled(true);

    b->setEnabled(false);
    // Moving onto a disabled item highlights nothing and clears the highlight left on a; the item
    // can be neither pressed nor focused.
    bar.respondToMoveAtPoint(centreOf(b));
    EXPECT_FALSE(a->highlighted());
    EXPECT_FALSE(b->highlighted());
    bar.respondToClickOrTapAtPoint(centreOf(b));
    EXPECT_FALSE(b->pressed());
    EXPECT_FALSE(b->canFocus());
}

TEST_F(QZScopeBarTest, KeyboardFocusStopsAtTheEndsAndSelectsSplitItems)
{
    QZScopeBarButton* a = bar.addButton(QStringLiteral("One"), {}, {});
    bar.addLabel(QStringLiteral("label"));
    QZScopeBarButton* b = bar.addButton(QStringLiteral("Two"), {}, {});
    b->setMenu(menuWithTwoItems());
    bar.addButton(QStringLiteral("Off"), {}, {})->setEnabled(false);

    // setFocusToFirstButton(true) answers true while leaving no item focused, and moving to the
    // next item then fails.
    EXPECT_TRUE(bar.setFocusToFirstButton(true));
    EXPECT_EQ(bar.focusedButton(), nullptr);
    EXPECT_FALSE(bar.moveFocusToNextButton());
    // The label and the disabled "Off" item are skipped, so the last focusable item is b.
    ASSERT_TRUE(bar.setFocusToLastButton(false));
    EXPECT_EQ(bar.focusedButton(), b);
    // Focus stops at each end: the move answers false and the focus stays where it was.
    EXPECT_FALSE(bar.moveFocusToNextButton());
    EXPECT_EQ(bar.focusedButton(), b);
    EXPECT_TRUE(bar.moveFocusToPreviousButton());
    EXPECT_EQ(bar.focusedButton(), a);
    // Moving the focus clears the flag on the item that had it.
    EXPECT_FALSE(b->focused());
    EXPECT_FALSE(bar.moveFocusToPreviousButton());

    bar.moveFocusToNextButton();
    bar.selectFocusedButton();
    // On a split item, selecting the focused button reports a select; on a non-split item it opens
    // the popup instead.
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("select Two")});
    b->setSplitPopupButton(false);
    bar.selectFocusedButton();
    EXPECT_EQ(recorder.log.last(), QStringLiteral("popup Two pressed"));
}

TEST_F(QZScopeBarTest, ItemsRemovedByTheDelegateAreLeftAlone)
{
    struct Clearing : ScopeBarRecorder {
        // The delegate clears the bar in the middle of a select callback, removing the item the
        // bar is still handling.
        void QZScopeBarDidSelectButton(QZScopeBar& bar, QZScopeBarButton&) override { bar.clear(); }
    } clearing;
    bar.setDelegate(&clearing);
    QZScopeBarButton* a = bar.addButton(QStringLiteral("One"), {}, {});
    layOut(600);
    const QPointF point = centreOf(a);
    click(point);
    EXPECT_TRUE(bar.items().empty());
    // These calls reuse the removed item's point; the test passes when they run through without
    // touching that item.
    bar.respondToMoveAtPoint(point);
    bar.respondToMouseDragToPoint(point, 10, 0);
    bar.respondToMouseExit();
}

TEST_F(QZScopeBarTest, PopupMenuDropsBelowTheItemOrPutsTheMenuItemOverIt)
{
    auto runs = tarvik::test::installRecordingMenuRunner();
    QZScopeBarButton* item = bar.addButton(QStringLiteral("Laps"), {}, {});
    item->setMenu(menuWithTwoItems());
    layOut(600);
    const QRectF frame = frameOf(item);
    // With no positioning item, the menu is shown below the item, at (x + 1, y - 4) in y-up
    // coordinates.
    bar.popupMenuForButton(*item, nullptr, nullptr, *host, {});
    MenuItem* second = item->menu()->itemAtIndex(1);
    bar.popupMenuForButton(*item, second, nullptr, *host, {});
    ASSERT_EQ(runs->shown.size(), 2u);
    EXPECT_EQ(runs->shown[0].request.location, QPointF(frame.x() + 1, frame.y() - 4));
    EXPECT_EQ(runs->shown[1].request.positioningItem, second);
    // With a positioning item, the location moves to (x - 13, top - 1) so that the chosen menu
    // item lies over the bar item.
    EXPECT_EQ(runs->shown[1].request.location, QPointF(frame.x() - 13, frame.y() + frame.height() - 1));
    // Showing the menu makes it at least as wide as the item, and it sets no font on the menu.
    EXPECT_EQ(item->menu()->minimumWidth(), frame.width());
    EXPECT_FALSE(item->menu()->font().has_value());
}

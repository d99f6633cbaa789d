/*
 * Checks how QZMultiSplitSizing divides a length among sibling areas, and how
 * QZMultiSplitLayoutArea answers questions and saves and restores its shares. Most tests build a
 * tree with areaWithName and run walkArea over it through the layOut helper. They then compare, by
 * area name, the lengths and rectangles that the callback reports. Other tests set frames by hand
 * and check how redistributeSpaceInArea turns them back into shares. The last tests round-trip a
 * layout map through saveLayout and restoreLayout, including maps with wrong types and unknown
 * names.
 */
#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/controls/QZMultiSplitSizing.h"

#include <QVariantList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace {

using Area = QZMultiSplitLayoutArea;

// Builds a horizontal leaf with no sub-areas. In the cases below, a maximum of 0 sets no upper
// limit, and a preferred size of 0 means the area does not prefer a fixed size.
Area::Ref area(const QString& name, double space, double minimum = 0, double maximum = 0, double preferred = 0)
{
    return Area::areaWithName(name, space, minimum, maximum, preferred, false);
}

// Records what one walk reported, keyed by area name, so areas with the same name overwrite each
// other. visits counts the callbacks, which shows whether an area was skipped.
struct Laid {
    std::map<QString, double> lengths;
    std::map<QString, QRectF> rects;
    int visits = 0;
};

// One pass over a root with these sub-areas, side by side or stacked, in a rectangle.
Laid layOut(std::vector<Area::Ref> subs, QRectF rect, bool vertical = false)
{
    // The root is unnamed with space 0. Its sub-areas lie along x, or along y when vertical is
    // true.
    auto root = Area::areaWithName(QString(), 0, 0, 0, 0, vertical, subs);
    Laid laid;
    // Passing false as the third argument lets the walk write frames. Returning true from the
    // callback lets it go on into every sub-area, though these leaves have none. The parent area,
    // the divider rectangle and the int are ignored here.
    QZMultiSplitSizing().walkArea(*root, rect, false, [&](Area& sub, const QRectF& r, Area&, const QRectF&, int, double length) {
        laid.lengths[sub.name()] = length;
        laid.rects[sub.name()] = r;
        ++laid.visits;
        return true;
    });
    return laid;
}

} // namespace

TEST(QZMultiSplitSizing, SharesFreeLengthByWeightWithinLimitsAroundFixedAreas)
{
    // Each case gives a label for the trace, the sub-areas, the total length along x, and the
    // expected length of each area by name.
    struct Case {
        const char* what;
        std::vector<Area::Ref> subs;
        double length;
        std::map<QString, double> expected;
    };
    // b prefers 100 points but is allowed to give them up; only the override case uses it.
    auto overriding = area("b", 0, 0, 0, 100);
    overriding->setAllowsPreferredSizingOverride(true);
    // Worked numbers: with the default one-point divider between each pair, 301 leaves 299 for
    // three areas, or 99.67 each, rounded to 100, 100 and 99. With a minimum of 200, a keeps 200
    // of the 300 and b gets 100. A fixed area preferring 250 drops to 200 because the free one
    // needs its 400 of 600. A minimum of 400 overruns the 300 and leaves b with 0.
    const Case cases[] = {
        {"the rounding loss goes to the first areas", {area("a", 1), area("b", 1), area("c", 1)}, 301, {{"a", 100}, {"b", 100}, {"c", 99}}},
        {"a minimum pins its area", {area("a", 0.5, 200), area("b", 0.5)}, 301, {{"a", 200}, {"b", 100}}},
        {"a maximum pins its area", {area("a", 0.5, 0, 50), area("b", 0.5)}, 301, {{"a", 50}, {"b", 250}}},
        {"a fixed area shrinks towards its minimum", {area("fixed", 0.01, 150, 0, 250), area("free", 1, 400)}, 601,
         {{"fixed", 200}, {"free", 400}}},
        {"one fixed area gives up its size when nothing else is free", {area("a", 0, 0, 0, 100), overriding}, 301,
         {{"a", 100}, {"b", 200}}},
        {"without an override the rest stays empty", {area("a", 0, 0, 0, 100), area("b", 0, 0, 0, 100)}, 301,
         {{"a", 100}, {"b", 100}}},
        {"spaces that sum to 0 share equally", {area("a", 0), area("b", 0), area("c", 0)}, 301, {{"a", 100}, {"b", 100}, {"c", 99}}},
        {"pinned lengths past the end leave free areas nothing", {area("a", 1, 400), area("b", 1)}, 301, {{"a", 400}, {"b", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The height of 50 plays no part, since only lengths along x are compared. SCOPED_TRACE
        // names the failing case in the output.
        EXPECT_EQ(layOut(c.subs, QRectF(0, 0, c.length, 50)).lengths, c.expected);
    }
}

TEST(QZMultiSplitSizing, AreasFollowEachOtherFromTheLeftOrFromTheBottomAndAHiddenOneTakesNothing)
{
    auto hidden = area("h", 1);
    hidden->setHidden(true);
    // With the hidden area skipped, one one-point divider leaves 300 of the 301, so each area gets
    // 150. c starts at 10 + 150 + 1 = 161, which shows that the rectangle's origin carries into
    // every frame.
    const Laid across = layOut({area("a", 1), hidden, area("c", 1)}, QRectF(10, 20, 301, 50));
    EXPECT_EQ(across.visits, 2);
    EXPECT_EQ(across.rects.at("a"), QRectF(10, 20, 150, 50));
    EXPECT_EQ(across.rects.at("c"), QRectF(161, 20, 150, 50)); // one divider between them

    // When stacked, the first sub-area sits at y 0 and the next lies above it. 201 less one
    // divider gives 100 each, so the second starts at 101.
    const Laid stacked = layOut({area("low", 1), area("high", 1)}, QRectF(0, 0, 80, 201), true);
    EXPECT_EQ(stacked.rects.at("low"), QRectF(0, 0, 80, 100));
    EXPECT_EQ(stacked.rects.at("high"), QRectF(0, 101, 80, 100));

    // An animating area takes its animated length, whatever its space.
    auto animating = area("anim", 1);
    animating->setAnimating(true);
    animating->setAnimatedFixedSize(30);
    // 301 less the divider leaves 300; the animating area takes 30 and a gets the other 270.
    EXPECT_EQ(layOut({area("a", 1), animating}, QRectF(0, 0, 301, 10)).lengths, (std::map<QString, double>{{"a", 270}, {"anim", 30}}));
}

TEST(QZMultiSplitSizing, TheDividerWidthAndTheDescentAreTheCallers)
{
    // inner stacks x and y vertically and sits beside a in a horizontal root.
    auto inner = Area::areaWithName(QStringLiteral("inner"), 1, 0, 0, 0, true, {area("x", 1), area("y", 1)});
    auto root = Area::areaWithName(QString(), 0, 0, 0, 0, false, {area("a", 1), inner});
    QZMultiSplitSizing sizing;
    sizing.setDividerWidth(5);
    std::vector<std::pair<QString, QRectF>> dividers;
    // With 5-point dividers, 205 less 5 leaves 200, so a gets 100. a's divider spans x 100 to 105
    // over the full height of 105.
    sizing.walkArea(*root, QRectF(0, 0, 205, 105), false, [&](Area& sub, const QRectF&, Area&, const QRectF& divider, int, double) {
        dividers.emplace_back(sub.name(), divider);
        // Returning false for inner keeps the walk out of it. x and y are therefore never
        // reported, and exactly two callbacks happen.
        return sub.name() != QStringLiteral("inner"); // not into the inner area
    });
    ASSERT_EQ(dividers.size(), 2u);
    EXPECT_EQ(dividers[0].second, QRectF(100, 0, 5, 105));
    EXPECT_EQ(dividers[1].second, QRectF(205, 0, 5, 105)); // the last area's, which the view never draws
    EXPECT_TRUE(inner->frame().isNull()); // never laid out

    // Read-only: the frame stays, the lengths come all the same.
    root->setFrame(QRectF());
    // Passing true makes the walk read-only. It still calls back with lengths, but the root's
    // cleared frame stays null.
    sizing.walkArea(*root, QRectF(0, 0, 205, 105), true, [](Area&, const QRectF&, Area&, const QRectF&, int, double) { return true; });
    EXPECT_TRUE(root->frame().isNull());
}

TEST(QZMultiSplitSizing, ADragTurnsLengthsIntoSharesOfTheAreasWithoutPreferredSize)
{
    // fixed prefers 80 points; a and b have no preferred size.
    auto root = Area::areaWithName(QString(), 0, 0, 0, 0, false, {area("a", 1), area("fixed", 1, 0, 0, 80), area("b", 1)});
    const auto& subs = root->subAreas();
    subs[0]->setFrame(QRectF(0, 0, 120, 10));
    subs[1]->setFrame(QRectF(121, 0, 80, 10));
    subs[2]->setFrame(QRectF(202, 0, 180, 10));
    QZMultiSplitSizing sizing;
    // Only areas without a preferred size count here: 120 + 180 = 300. The 80 of fixed and the
    // one-point gaps are left out.
    EXPECT_EQ(sizing.sumOfAllFreeSizesInArea(*root), 300.0);
    // Each free area's share becomes its length over that sum: 120 / 300 = 0.4 and 180 / 300 =
    // 0.6. fixed keeps its space of 1.
    sizing.redistributeSpaceInArea(*root);
    EXPECT_DOUBLE_EQ(subs[0]->space(), 0.4);
    EXPECT_EQ(subs[1]->space(), 1.0);
    EXPECT_DOUBLE_EQ(subs[2]->space(), 0.6);

    // No length to take fractions of: the shares stay.
    subs[0]->setFrame(QRectF());
    subs[2]->setFrame(QRectF());
    // With null frames the free sum is 0, and the test expects the earlier shares to stay.
    sizing.redistributeSpaceInArea(*root);
    EXPECT_DOUBLE_EQ(subs[0]->space(), 0.4);
}

TEST(QZMultiSplitLayoutArea, AnswersItsLimitsItsTreeAndItsNames)
{
    // canResize turns false only when the minimum equals the maximum; a range of 10 to 20 still
    // resizes. prefersFixedSize follows a preferred size above 0.
    EXPECT_TRUE(area("a", 1)->canResize());
    EXPECT_TRUE(area("a", 1, 10, 20)->canResize());
    EXPECT_FALSE(area("a", 1, 22, 22)->canResize());
    EXPECT_TRUE(area("a", 1, 0, 0, 80)->prefersFixedSize());
    EXPECT_FALSE(area("a", 1)->prefersFixedSize());

    auto twin = area("twin", 2);
    auto unnamed = area(QString(), 1);
    // Two sub-areas share the name twin, and the lookup returns the first, at index 1, not the
    // twin variable. An empty name finds nothing, even though an unnamed sub-area exists.
    auto parent = Area::areaWithName(QStringLiteral("parent"), 1, 0, 0, 0, true, {unnamed, area("twin", 1), twin});
    EXPECT_EQ(parent->subAreaWithName(QStringLiteral("twin")), parent->subAreas()[1].get());
    EXPECT_EQ(parent->subAreaWithName(QString()), nullptr);
    EXPECT_EQ(parent->subAreaWithName(QStringLiteral("none")), nullptr);
    // superArea does not keep the parent alive. Once the last reference to parent is reset, twin,
    // still held here, reports no parent.
    EXPECT_EQ(twin->superArea(), parent.get());
    twin->setFrame(QRectF(0, 0, 30, 70));
    // parent is vertical, so twin's size in it is the frame's height of 70, not its width of 30.
    EXPECT_EQ(twin->sizeInArea(*parent), 70.0);
    parent.reset();
    EXPECT_EQ(twin->superArea(), nullptr);
}

TEST(QZMultiSplitLayoutArea, ASavedLayoutRestoresSharesAndPreferredSizesButNeverLimits)
{
    // Builds the same tree with a chosen sidebar minimum, so the restored tree can differ from the
    // saved one in its limits.
    const auto build = [](double sidebarMinimum) {
        auto main = Area::areaWithName(QStringLiteral("main"), 0.8, 0, 0, 0, true, {area("list", 0.5), area("chart", 0.5)});
        return Area::areaWithName(QString(), 0, 0, 0, 0, false,
                                  {area("sidebar", 0.01, sidebarMinimum, 400, 200), main, area("plain", 0.2)});
    };
    auto saved = build(150);
    saved->subAreaWithName("sidebar")->setPreferredSize(260);
    saved->subAreaWithName("main")->subAreaWithName("chart")->setSpace(0.7);
    saved->subAreaWithName("main")->subAreaWithName("list")->setSpace(0.3);
    const QVariantMap layout = saved->saveLayout();

    EXPECT_FALSE(layout.contains(kQZMultiSplitViewAreaNameKey)); // the root has no name
    const QVariantMap sidebar = layout.value(kQZMultiSplitViewAreaSubAreasKey).toList().at(0).toMap();
    EXPECT_EQ(sidebar.value(kQZMultiSplitViewAreaNameKey), QVariant(QStringLiteral("sidebar")));
    // The minimum is written into the map, yet restoring does not apply it, as the 180 kept below
    // shows.
    EXPECT_EQ(sidebar.value(kQZMultiSplitViewAreaMinimumSizeKey), QVariant(150.0));
    EXPECT_FALSE(sidebar.contains(kQZMultiSplitViewAreaSubAreasKey));
    // Pins the stored text of the key, because maps saved earlier are looked up by that text.
    EXPECT_EQ(kQZMultiSplitViewAreaSpaceKey, QStringLiteral("kQZMultiSplitViewAreaSpaceKey"));

    auto restored = build(180);
    // Entries are matched by name at each level. sidebar gets its preferred 260 back and chart and
    // list get their shares. The minimum stays at the 180 the new tree was built with, and plain
    // keeps a preferred size of 0.
    restored->restoreLayout(layout);
    Area* restoredSidebar = restored->subAreaWithName("sidebar");
    EXPECT_EQ(restoredSidebar->preferredSize(), 260.0);
    EXPECT_EQ(restoredSidebar->minimumSize(), 180.0);
    EXPECT_EQ(restored->subAreaWithName("main")->subAreaWithName("chart")->space(), 0.7);
    EXPECT_EQ(restored->subAreaWithName("main")->subAreaWithName("list")->space(), 0.3);
    EXPECT_EQ(restored->subAreaWithName("plain")->preferredSize(), 0.0);
}

TEST(QZMultiSplitLayoutArea, DamagedOrForeignLayoutsChangeOnlyWhatMatchesWithSoundValues)
{
    auto list = area("list", 0.5, 0, 0, 0);
    auto chart = area("chart", 0.5, 0, 0, 120);
    auto main = Area::areaWithName(QStringLiteral("main"), 0.8, 0, 0, 0, true, {list, chart});
    auto root = Area::areaWithName(QString(), 0, 0, 0, 0, false, {main, area("fixed", 0.1, 0, 0, 90)});
    // Makes a map with a name, adding only the values that are valid QVariants, so a test can
    // leave a value out.
    const auto entry = [](const QString& name, const QVariant& space, const QVariant& preferred) {
        QVariantMap map{{kQZMultiSplitViewAreaNameKey, name}};
        if (space.isValid())
            map.insert(kQZMultiSplitViewAreaSpaceKey, space);
        if (preferred.isValid())
            map.insert(kQZMultiSplitViewAreaPreferredSizeKey, preferred);
        return map;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    // Here main's space is text, list's is NaN, chart's is -2 with an infinite preferred size, and
    // the last entry is not a map; the test expects all of these to be passed over.
    QVariantMap mainLayout = entry("main", QStringLiteral("0.3"), QVariant());
    mainLayout.insert(kQZMultiSplitViewAreaSubAreasKey,
                      QVariantList{entry("list", nan, QVariant()), entry("chart", -2.0, infinity), QStringLiteral("not an area")});
    // The root-level entries are: fixed with no space and a preferred size of 0, a list that
    // belongs one level down, a name not in the tree, an entry with no name, and one whose name is
    // a number.
    const QVariantMap layout{
        {kQZMultiSplitViewAreaSubAreasKey,
         QVariantList{mainLayout, entry("fixed", QVariant(), 0.0), entry("list", 0.9, QVariant()) /* not at this level */,
                      entry("absent", 0.9, 10.0), QVariantMap{{kQZMultiSplitViewAreaSpaceKey, 0.9}} /* no name */,
                      QVariantMap{{kQZMultiSplitViewAreaNameKey, 7}, {kQZMultiSplitViewAreaSpaceKey, 0.9}}}}};
    root->restoreLayout(layout);
    EXPECT_EQ(main->space(), 0.8);
    EXPECT_EQ(list->space(), 0.5);
    EXPECT_EQ(chart->space(), 0.5);
    EXPECT_EQ(chart->preferredSize(), 120.0);
    Area* fixed = root->subAreaWithName("fixed");
    EXPECT_EQ(fixed->space(), 0.1); // a missing space leaves the built one
    EXPECT_EQ(fixed->preferredSize(), 90.0); // a preferred size of 0 changes nothing

    // A sub-areas value that is not a list is passed over as a whole.
    root->restoreLayout(QVariantMap{{kQZMultiSplitViewAreaSubAreasKey, QStringLiteral("damaged")}});
    EXPECT_EQ(main->space(), 0.8);
}

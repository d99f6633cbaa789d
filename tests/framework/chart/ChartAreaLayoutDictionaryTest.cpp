/*
 * Writes the chart area tree to a layout dictionary of coded values and reads it back, checking
 * which series identifiers are saved and how split, space and selection are stored. It also checks
 * that a restore places only series that exist in the host. The helpers build string arrays and
 * dictionaries by hand so that damaged layouts can be fed to restoreLayout. The fixture's
 * restore() empties the tree first, and leaves() collects the leaves that show at least one
 * series.
 */
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using platform::CodedValue;
using tarvik::test::ChartAreaHost;

namespace {

CodedValue strings(const QStringList& texts)
{
    QList<CodedValue> items;
    for (const QString& text : texts)
        items.append(CodedValue(text));
    return CodedValue::array(items);
}

QStringList stringsOf(const CodedValue& array)
{
    QStringList texts;
    for (const CodedValue& item : array.items())
        texts.append(item.toString());
    return texts;
}

// Keys and values go into parallel lists in the given order, as CodedValue::dictionary takes them.
CodedValue dictionary(const QList<std::pair<QString, CodedValue>>& entries)
{
    QList<CodedValue> keys, values;
    for (const auto& [key, value] : entries) {
        keys.append(CodedValue(key));
        values.append(value);
    }
    return CodedValue::dictionary(keys, values);
}

class ChartAreaLayoutDictionaryTest : public ::testing::Test {
protected:
    ChartAreaHost host;
    QZChartMainArea& main = *host.mainArea;

    // One column of two leaves: [a, b] with a selected, and [c].
    void buildColumn(const std::vector<std::shared_ptr<QZChartSeries>>& abc)
    {
        // Starts from an empty flat arrangement and splits its one column into two leaves with
        // spaces 0.6 and 0.1. The tests expect the first series added to each leaf to be its
        // selection.
        main.arrangeSeriesInFlatArea({}, false);
        QZChartArea& column = *main.areas()[0];
        column.setSplitSubareasVertically(true);
        column.setNumberOfSubareas(2);
        column.areas()[0]->setSpace(0.6);
        column.areas()[1]->setSpace(0.1);
        column.areas()[0]->addControllerForSeries(abc[0]);
        column.areas()[0]->addControllerForSeries(abc[1]);
        column.areas()[1]->addControllerForSeries(abc[2]);
    }
    // Restores into a fresh tree; answers the series placed.
    QSet<const QZChartSeries*> restore(const CodedValue& layout, bool* placed = nullptr)
    {
        // Clearing the data and removing the areas first makes each restore start from an empty
        // tree, so earlier cases leave nothing behind.
        main.clear(true);
        main.removeAreas();
        QSet<const QZChartSeries*> used;
        const bool answer = main.restoreLayout(layout, used);
        if (placed)
            *placed = answer;
        return used;
    }
    std::vector<QZChartArea*> leaves(QZChartArea& area)
    {
        // A childless area counts as a leaf only if it shows a series, so leaves that a restore
        // leaves empty are skipped. Otherwise the search goes depth first through the subareas.
        if (area.areas().empty())
            return area.displayControllers().empty() ? std::vector<QZChartArea*>{} : std::vector<QZChartArea*>{&area};
        std::vector<QZChartArea*> found;
        for (const auto& subarea : area.areas())
            for (QZChartArea* leaf : leaves(*subarea))
                found.push_back(leaf);
        return found;
    }
};

} // namespace

TEST_F(ChartAreaLayoutDictionaryTest, SavingWritesEachIdentifierOnceDepthFirst)
{
    const auto a = host.series("a"), b = host.series("b"), c = host.series("c");
    buildColumn({a, b, c});
    // A series with an empty identifier is shown on screen but must not appear among the saved
    // identifiers.
    const auto anonymous = host.series(QString());
    main.areas()[0]->areas()[1]->addControllerForSeries(anonymous);

    const CodedValue layout = main.saveLayout();
    ASSERT_EQ(layout.kind(), CodedValue::Kind::Dictionary);
    // The identifier list holds a, b and c once each, in depth-first order of the leaves.
    EXPECT_EQ(stringsOf(layout.valueForKey(kQZChartLayoutAllSeriesIdsKey)), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(layout.valueForKey(kQZChartLayoutTimestampKey).kind(), CodedValue::Kind::Date);
    const QList<CodedValue> columns = layout.valueForKey(kQZChartLayoutSubAreasKey).items();
    ASSERT_EQ(columns.size(), 1);
    const QList<CodedValue> leaves = columns[0].valueForKey(kQZChartLayoutSubAreasKey).items();
    ASSERT_EQ(leaves.size(), 2);
    EXPECT_EQ(stringsOf(leaves[0].valueForKey(kQZChartLayoutSeriesIDKey)), (QStringList{"a", "b"}));
    EXPECT_EQ(leaves[0].valueForKey(kQZChartLayoutSelectedSeriesIDKey).toString(), QStringLiteral("a"));
    EXPECT_EQ(stringsOf(leaves[1].valueForKey(kQZChartLayoutSeriesIDKey)), (QStringList{"c"}));
    EXPECT_EQ(leaves[1].valueForKey(kQZChartLayoutSelectedSeriesIDKey).toString(), QStringLiteral("c"));
    for (const CodedValue& node : {layout, columns[0], leaves[0], leaves[1]}) {
        // Every node, the root included, carries a numeric split flag and a numeric space. The
        // column's split flag is true.
        EXPECT_EQ(node.valueForKey(kQZChartLayoutAreaSplitKey).kind(), CodedValue::Kind::Number);
        EXPECT_EQ(node.valueForKey(kQZChartLayoutAreaSpaceKey).kind(), CodedValue::Kind::Number);
    }
    EXPECT_TRUE(columns[0].valueForKey(kQZChartLayoutAreaSplitKey).toBool());
    // The space reads back as the float 0.1 widened to double, so it is stored with float
    // precision.
    EXPECT_EQ(leaves[1].valueForKey(kQZChartLayoutAreaSpaceKey).toDouble(), double(0.1f));

    // A series shown twice is written by the first area only; nameless series never.
    main.areas()[0]->areas()[1]->addControllerForSeries(a);
    EXPECT_EQ(stringsOf(main.saveLayout().valueForKey(kQZChartLayoutAllSeriesIdsKey)), (QStringList{"a", "b", "c"}));
    main.arrangeSeriesInFlatArea({anonymous}, true);
    // When the only series shown has no identifier, there is nothing to save and the layout is
    // nil.
    EXPECT_TRUE(main.saveLayout().isNil());
}

TEST_F(ChartAreaLayoutDictionaryTest, RestoringPlacesTheSeriesThatStillExist)
{
    const auto a = host.series("a"), b = host.series("b"), c = host.series("c");
    buildColumn({a, b, c});
    const CodedValue layout = main.saveLayout();

    // Through the document's keyed archive and back, then restored and saved again unchanged.
    const QByteArray archive = platform::KeyedArchiver::archivedData(layout);
    // The unarchiver is limited to the dictionary, array, string, number and date classes that a
    // saved layout contains. The restored tree must save to an equal layout.
    const CodedValue read = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
        {platform::ArchiveClass::Dictionary, platform::ArchiveClass::Array, platform::ArchiveClass::String,
         platform::ArchiveClass::Number, platform::ArchiveClass::Date},
        archive);
    bool placed = false;
    EXPECT_EQ(restore(read, &placed).size(), 3);
    EXPECT_TRUE(placed);
    EXPECT_EQ(main.saveLayout(), layout);
    EXPECT_EQ(main.areas()[0]->areas()[1]->space(), double(0.1f));
    EXPECT_EQ(main.areas()[0]->areas()[0]->selectedSeries(), a);

    // Without b: a and c, a selected.
    ChartAreaHost other;
    const auto a2 = other.series("a"), c2 = other.series("c");
    QSet<const QZChartSeries*> used;
    EXPECT_TRUE(other.mainArea->restoreLayout(layout, used));
    const auto& column = other.mainArea->areas().at(0);
    ASSERT_EQ(column->areas().size(), 2u);
    EXPECT_EQ(column->areas()[0]->displayControllers().size(), 1u);
    EXPECT_EQ(column->areas()[0]->selectedSeries(), a2);
    EXPECT_EQ(column->areas()[1]->selectedSeries(), c2);

    // Only c: the column keeps one leaf.
    ChartAreaHost onlyC;
    const auto c3 = onlyC.series("c");
    used.clear();
    EXPECT_TRUE(onlyC.mainArea->restoreLayout(layout, used));
    ASSERT_EQ(onlyC.mainArea->areas().at(0)->areas().size(), 1u);
    EXPECT_EQ(onlyC.mainArea->areas()[0]->areas()[0]->selectedSeries(), c3);

    // A selected identifier already placed elsewhere: the first series placed here is selected.
    used = {a.get()};
    main.clear(true);
    main.removeAreas();
    EXPECT_TRUE(main.restoreLayout(layout, used));
    QZChartArea* first = main.areas()[0]->areas()[0].get();
    EXPECT_EQ(first->selectedSeries(), b);
    EXPECT_EQ(first->displayControllers().size(), 1u);

    // Nothing available: refused before anything changes.
    ChartAreaHost none;
    none.series("x");
    used.clear();
    EXPECT_FALSE(none.mainArea->restoreLayout(layout, used));
    EXPECT_TRUE(none.mainArea->areas().empty());
}

TEST_F(ChartAreaLayoutDictionaryTest, DamagedLayoutsAreReadWithoutHarm)
{
    const auto a = host.series("a"), b = host.series("b");
    const auto leaf = [&](const CodedValue& ids, const CodedValue& space) {
        return dictionary({{kQZChartLayoutSeriesIDKey, ids}, {kQZChartLayoutAreaSpaceKey, space}});
    };
    const auto column = [&](QList<CodedValue> subareas) {
        return dictionary({{kQZChartLayoutSubAreasKey, CodedValue::array(subareas)}});
    };
    // Nests a one-leaf layout inside 100 columns. Restoring it is expected to place nothing.
    CodedValue deep = leaf(strings({"a"}), CodedValue(1.0));
    for (int i = 0; i < 100; ++i)
        deep = column({deep});
    struct Case {
        const char* name;
        CodedValue layout;
        bool placed;
    };
    // Each case pairs a malformed layout with whether restoreLayout should report series placed.
    // Bad spaces and bad identifiers still place the valid leaves. A wrong type for the root or
    // for a list, or too deep a nesting, places none.
    const std::vector<Case> cases = {
        {"NaN space", column({leaf(strings({"a"}), CodedValue(std::numeric_limits<double>::quiet_NaN())),
                              leaf(strings({"b"}), CodedValue(0.5))}),
         true},
        {"negative space", column({leaf(strings({"a"}), CodedValue(-3.0)), leaf(strings({"b"}), CodedValue(0.5))}),
         true},
        {"string for a list", dictionary({{kQZChartLayoutSubAreasKey, CodedValue(QStringLiteral("a"))}}), false},
        {"numbers for identifiers",
         column({leaf(CodedValue::array({CodedValue(1), CodedValue(2.5)}), CodedValue(1.0)),
                 leaf(strings({"b", "b", "zz"}), CodedValue(0.5))}),
         true},
        {"a string for the root", CodedValue(QStringLiteral("layout")), false},
        {"100 levels", deep, false},
    };
    for (const Case& c : cases) {
        bool placed = false;
        const QSet<const QZChartSeries*> used = restore(c.layout, &placed);
        EXPECT_EQ(placed, c.placed) << c.name;
        // After each restore the tree is laid out at 600 by 400. Every shown leaf must have a
        // finite, non-negative space, a positive height and a selection, and every series reported
        // as used must be found in some area.
        host.resize(QSizeF(600, 400));
        main.layout(true);
        for (QZChartArea* shown : leaves(main)) {
            EXPECT_TRUE(std::isfinite(shown->space())) << c.name;
            EXPECT_GE(shown->space(), 0.0) << c.name;
            EXPECT_GT(shown->frame().height(), 0.0) << c.name;
            EXPECT_TRUE(shown->selectedSeries()) << c.name;
        }
        for (const auto& series : main.data())
            if (used.contains(series.get()))
                EXPECT_TRUE(main.areaContainingSeries(series.get())) << c.name;
    }
    // The repeated identifier was placed once.
    bool placed = false;
    // In that case the leaf of numbers places nothing and is not counted. The ids b, b and zz give
    // one controller, because b is placed once and zz names no series in the host.
    restore(cases[3].layout, &placed);
    EXPECT_EQ(leaves(main).size(), 1u);
    EXPECT_EQ(leaves(main)[0]->displayControllers().size(), 1u);
}

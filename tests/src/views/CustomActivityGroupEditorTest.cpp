/*
 * Tests the custom activity group editor sheet. It checks how stored filter predicates convert to
 * display units and back for metres, seconds per kilometre and dates. It checks that OK applies
 * edits made on the group copy and Cancel drops them, and that filters the editor cannot show
 * survive. It also covers the row template table with its unit labels, and how the sheet resizes
 * by rows. Predicates are built with compare and their right-hand constants are read back with
 * constantOf. Recorder logs each closing through the editor delegate. The fixture turns on
 * imperial distance in SetUp, so every expected number is mile-based, and turns metric back on in
 * TearDown.
 */
#include "src/views/CustomActivityGroupEditorSheetController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/DateAdditions.h"
#include "platform/core/Date.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using Editor = CustomActivityGroupEditorSheetController;
using T = PredicateOperatorType;

// Every comparison here comes from this helper, except the literal TRUE/FALSE predicates and the
// case-insensitive location row.
PredicateRef compare(const QString& keyPath, T type, const QVariant& value)
{
    return ComparisonPredicate::withKeyPath(keyPath, type, value);
}

// The predicate must be a ComparisonPredicate, because the static_cast is unchecked. The returned
// reference points into the predicate passed in, so callers use it within the same expression.
const QVariant& constantOf(const PredicateRef& predicate)
{
    return static_cast<const ComparisonPredicate&>(*predicate).rightExpression().constantValue();
}

// Holds one entry per closing, in order, with true only when the editor reported a newly added
// group; the OK/Cancel test compares the whole list.
class Recorder : public CustomActivityGroupEditorSheetDelegate {
public:
    void customActivityGroupEditorSheetDidClose(Editor&, bool addedNewGroup) override { closes.append(addedNewGroup); }
    QList<bool> closes;
};

class CustomGroupEditorTest : public ::testing::Test {
protected:
    // The preferences object is shared, so this setting outlives the test unless TearDown switches
    // it back.
    void SetUp() override { preferences.setMetricUnitsForDistance(false); }
    void TearDown() override { preferences.setMetricUnitsForDistance(true); }

    ActivityGroupNode::Ref groupWith(const PredicateRef& predicate)
    {
        // The title "Long runs" is what the Cancel case checks was left alone.
        auto group = ActivityGroupNode::initWithGroupType(ActivityGroupTypeCustom, "Long runs", "A-1", 0);
        group->setPredicate(predicate);
        return group;
    }
    // Opens the editor on the group and closes it with OK (1) or Cancel (0).
    void close(Editor& editor, long code)
    {
        // The delegate is set just before the sheet ends, so that closing is the one that lands in
        // recorder.closes.
        editor.setEditorDelegate(&recorder);
        editor.didEndSheetWithReturnCode(code);
    }

    AppPreferences& preferences = AppPreferences::sharedPreferences();
    Recorder recorder;
};

TEST_F(CustomGroupEditorTest, ImperialDistancesAndPacesShowInDisplayUnitsAndGoBack)
{
    const auto distance = compare("distance", T::GreaterThan, 10000.0);
    // 10000 m ÷ 1609.344 m/mi ≈ 6.2137 mi, and converting the shown predicate back gives 10000 m
    // within 0.01.
    const auto shown = Editor::displayPredicateFromQueryPredicate(distance);
    EXPECT_NEAR(constantOf(shown).toDouble(), 6.2137, 0.001);
    EXPECT_NEAR(constantOf(Editor::queryPredicateFromDisplayPredicate(shown)).toDouble(), 10000.0, 0.01);

    // 300 s/km is 482.8 s/mi, shown as h:m:s text, and read back into seconds per kilometre.
    const auto pace = compare("averagePace", T::LessThan, 300.0);
    const auto shownPace = Editor::displayPredicateFromQueryPredicate(pace);
    ASSERT_EQ(constantOf(shownPace).typeId(), QMetaType::QString);
    EXPECT_EQ(constantOf(shownPace).toString(), "8:03"); // 482.8 s, in whole seconds
    // Fractional seconds are accepted: 482.8 s/mi ÷ 1.609344 ≈ 300.0 s/km, within the 0.1
    // tolerance.
    const auto back = Editor::queryPredicateFromDisplayPredicate(compare("averagePace", T::LessThan, "8:02.8"));
    EXPECT_NEAR(constantOf(back).toDouble(), 300.0, 0.1);

    // Dates entered are stored at the start of their day.
    const Date noon = startOfDay(Date(700000000.0)).addingTimeInterval(12 * 3600.0 + 17);
    const auto date = Editor::queryPredicateFromDisplayPredicate(compare("date", T::GreaterThan, QVariant::fromValue(noon)));
    EXPECT_EQ(constantOf(date).value<Date>(), startOfDay(noon));

    // A constant of the wrong kind and an unknown key path stay as they are.
    const auto wrongKind = compare("distance", T::EqualTo, "far");
    // A string constant on the numeric distance key is not converted; the result compares equal to
    // the input.
    EXPECT_EQ(Editor::displayPredicateFromQueryPredicate(wrongKind), wrongKind);
    const auto unknown = compare("noSuchKey", T::EqualTo, 3.0);
    EXPECT_EQ(Editor::queryPredicateFromDisplayPredicate(unknown), unknown);
}

TEST_F(CustomGroupEditorTest, OkAppliesTheCopyAndCancelLeavesTheGroupAlone)
{
    // A two-row AND filter: a converted distance row and a string row that needs no conversion.
    const auto stored = CompoundPredicate::andPredicate({compare("distance", T::GreaterThan, 10000.0),
                                                         compare("notes", T::Contains, "race")});
    const auto group = groupWith(stored);
    {
        // The edits go to groupCopy only; closing with 0 must leave the group's title and
        // predicate exactly as stored.
        Editor editor(nullptr, group);
        editor.groupCopy()->setTitle("Renamed");
        editor.groupCopy()->setPredicate(compare("distance", T::GreaterThan, 1.0));
        close(editor, 0);
        EXPECT_EQ(group->title(), "Long runs");
        EXPECT_EQ(group->predicate(), stored);
    }
    {
        // OK without edits stores the filter exactly as it was.
        Editor editor(nullptr, group);
        // An unedited OK runs the copy back through display-to-query conversion, and the test
        // expects the stored predicate to come back equal.
        close(editor, 1);
        EXPECT_EQ(group->predicate(), stored);
    }
    {
        // This path ends through a shown sheet and doneEditing instead of calling
        // didEndSheetWithReturnCode directly.
        Editor editor(nullptr, group);
        editor.setEditorDelegate(&recorder);
        editor.setWindow(makeSheetWindow(QSizeF(480, 200)));
        Window parent(QRectF(100, 100, 800, 600));
        editor.displaySheetForWindow(&parent);
        editor.setAddingNewGroup(true);
        editor.groupCopy()->setTitle("Renamed");
        editor.groupCopy()->setPredicate(compare("distance", T::GreaterThan, 1.0));
        editor.doneEditing();
        // The group is checked only after the main queue and Qt events are drained, so any work
        // queued by doneEditing has run.
        MainQueue::drain();
        QCoreApplication::processEvents();
        EXPECT_EQ(group->title(), "Renamed");
        // The copy's 1.0 is in display miles, so it is stored as 1 × 1609.344 m.
        EXPECT_NEAR(constantOf(group->predicate()).toDouble(), 1609.344, 0.01);
    }
    // Cancel gives false, the plain OK gives false, and the third closing gives true only because
    // setAddingNewGroup(true) was called.
    EXPECT_EQ(recorder.closes, (QList<bool>{false, false, true}));
}

TEST_F(CustomGroupEditorTest, FiltersTheEditorCannotShowSurviveOk)
{
    // A bare TRUE and an OR that mixes a literal FALSE with a real row: filters that contain parts
    // with no editable row.
    const PredicateRef kept[] = {Predicate::withValue(true),
                                 CompoundPredicate::orPredicate({Predicate::withValue(false), compare("distance", T::LessThan, 5000.0)})};
    for (const PredicateRef& predicate : kept) {
        const auto group = groupWith(predicate);
        Editor editor(nullptr, group);
        // The copy still carries a predicate for these, so OK has something to store back.
        ASSERT_TRUE(editor.groupCopy()->predicate());
        close(editor, 1);
        EXPECT_EQ(group->predicate(), predicate);
    }
    // An edited filter keeps the rows the editor cannot represent.
    const auto group = groupWith(kept[1]);
    Editor editor(nullptr, group);
    // Keeps the copy's first subpredicate and swaps the distance row for a new one. After OK the
    // stored OR must still have two rows, and the first must still be the FALSE literal.
    const auto& shown = static_cast<const CompoundPredicate&>(*editor.groupCopy()->predicate());
    editor.groupCopy()->setPredicate(CompoundPredicate::orPredicate({shown.subpredicates()[0], compare("distance", T::LessThan, 2.0)}));
    close(editor, 1);
    const auto& stored = static_cast<const CompoundPredicate&>(*group->predicate());
    ASSERT_EQ(stored.subpredicates().size(), 2);
    EXPECT_EQ(stored.subpredicates()[0]->predicateFormat(), "FALSEPREDICATE");
}

TEST_F(CustomGroupEditorTest, RowTemplatesFollowTheTableAndUnitLabelsFollowThePreferences)
{
    const auto& templates = Editor::predicateEditorRowTemplates();
    // The table has 39 value rows and 3 compound rows. Its first row is the country code with the
    // five string operators, and its last row is rating.
    ASSERT_EQ(templates.size(), 39);
    EXPECT_EQ(Editor::compoundTemplates().size(), 3);
    EXPECT_EQ(templates.first().keyPath, "regionInfoCountryCode");
    EXPECT_EQ(templates.last().keyPath, "rating");
    EXPECT_EQ(templates.first().operators, Editor::stringOperators());
    EXPECT_EQ(templates.first().operators.size(), 5);
    const auto distance = std::find_if(templates.begin(), templates.end(), [](const auto& t) { return t.keyPath == "distance"; });
    ASSERT_NE(distance, templates.end());
    EXPECT_EQ(distance->operators, Editor::numericOperators());
    // unitName is read at call time, so flipping the preference changes the label without
    // rebuilding the templates.
    const QString miles = distance->unitName();
    preferences.setMetricUnitsForDistance(true);
    EXPECT_NE(distance->unitName(), miles);
    EXPECT_FALSE(distance->unitName().isEmpty());
    const auto heartRate = std::find_if(templates.begin(), templates.end(), [](const auto& t) { return t.keyPath == "averageHeartrate"; });
    EXPECT_EQ(heartRate->unitName(), "bpm");
}

TEST_F(CustomGroupEditorTest, TheSheetGrowsAndShrinksByRowsKeepingItsTopEdge)
{
    Editor editor(nullptr, groupWith(compare("distance", T::GreaterThan, 1.0)));
    editor.setWindow(makeSheetWindow(QSizeF(480, 200)));
    const QRectF before = editor.window()->frame();
    // autoAdjustSheetSize returns the height change. Going to 3 rows of 25 adds 25, and going back
    // to 2 returns −25 and restores the original frame, so the sheet started sized for 2 rows.
    EXPECT_DOUBLE_EQ(editor.autoAdjustSheetSize(3, 25.0), 25.0);
    QRectF after = editor.window()->frame();
    EXPECT_DOUBLE_EQ(after.height(), before.height() + 25.0);
    // y plus height is the top edge in these y-up frames, so the sheet grows downward while its
    // top stays put.
    EXPECT_DOUBLE_EQ(after.y() + after.height(), before.y() + before.height());
    EXPECT_DOUBLE_EQ(editor.autoAdjustSheetSize(2, 25.0), -25.0);
    EXPECT_EQ(editor.window()->frame(), before);
}

TEST_F(CustomGroupEditorTest, TheSheetShowsThreeRowsInImperialUnitsAndFollowsUnitChanges)
{
    // One AND of three comparisons: distance 10000 m, pace 300 s/km, and a case-insensitive
    // location match.
    const auto group = groupWith(CompoundPredicate::andPredicate({compare("distance", T::GreaterThan, 10000.0),
                                                                  compare("averagePace", T::LessThan, 300.0),
                                                                  ComparisonPredicate::withKeyPath("location", T::Contains, "Park",
                                                                                                   CaseInsensitivePredicateOption)}));
    Editor editor(nullptr, group);
    Window* sheet = editor.window();
    ASSERT_TRUE(sheet && editor.editor());
    PredicateEditor& rows = *editor.editor();
    // The three comparisons under one AND show as four editor rows.
    ASSERT_EQ(rows.numberOfRows(), 4);
    EXPECT_EQ(rows.leftPopUp(0)->currentText(), "Active Distance");
    // 10000 m shows as 6.21… mi, and 300 s/km shows as 8:03 per mile, with the "h:m:s" label next
    // to it.
    EXPECT_TRUE(qobject_cast<QLineEdit*>(rows.valueField(0))->text().startsWith("6.21"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(rows.valueField(1))->text(), "8:03");
    const QString miles = rows.trailingLabelText(0);
    EXPECT_EQ(rows.trailingLabelText(1), "h:m:s");
    sheet->widget()->resize(sheet->widget()->width(), sheet->widget()->height());
    // The screenshot directory comes from a build definition and is created first, so the save can
    // succeed.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    ASSERT_TRUE(sheet->widget()->grab().save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath("views-custom-group-editor.png")));

    // Adding a row grows the sheet by one row, top edge fixed.
    const QRectF before = sheet->frame();
    rows.addRow();
    // Adding a row grows the sheet by exactly one rowHeight.
    EXPECT_DOUBLE_EQ(sheet->frame().height(), before.height() + rows.rowHeight());
    EXPECT_DOUBLE_EQ(sheet->frame().bottom(), before.bottom()); // y up: bottom() is the top edge

    preferences.setMetricUnitsForDistance(true);
    // The distance row's unit label follows the preference while the sheet is open.
    EXPECT_NE(rows.trailingLabelText(0), miles);
}

} // namespace

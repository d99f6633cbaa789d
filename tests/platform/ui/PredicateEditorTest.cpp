/*
 * Tests PredicateEditor against two row templates: location, a case-insensitive string compared
 * with == or contains, and distance, a double compared with < or >, whose trailing label reads the
 * fixture's unit at call time. setObjectValue turns a predicate into rows; a compound is a row of
 * its own with its children one level deeper, and predicates no template covers become read-only
 * rows. numberOfRows counts one more than the rows reached by index, such as seven for the six
 * indexed rows of the nested test. An edit rebuilds only the compounds on the path to the changed
 * row.
 */
#include "platform/ui/PredicateEditor.h"

#include "platform/ui/UiTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

using namespace platform;

namespace {

using T = PredicateOperatorType;

std::vector<PredicateEditorRowTemplate> templates(QString* unit)
{
    std::vector<PredicateEditorRowTemplate> result;
    result.emplace_back("location", "Location", QList<T>{T::EqualTo, T::Contains}, PredicateAttributeType::String,
                        CaseInsensitivePredicateOption);
    result.emplace_back("distance", "Distance", QList<T>{T::LessThan, T::GreaterThan}, PredicateAttributeType::Double);
    // The label captures the pointer, so a new unit shows after updateTrailingLabels. unit is
    // declared before editor in the fixture, so it is destroyed after it.
    result.back().setTrailingLabel([unit] { return *unit; });
    return result;
}

class PredicateEditorTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        editor.setRowTemplates(templates(&unit));
        // Only the key Distance is translated, to Strecke; every other key shows as given.
        editor.setFormattingStrings([](const QString& key) { return key == "Distance" ? QStringLiteral("Strecke") : key; });
        // Counts each change the editor reports.
        editor.setAction([this] { ++changes; });
    }
    QString unit = "km";
    PredicateEditor editor{QRectF(0, 0, 520, 200)};
    int changes = 0;
};

TEST_F(PredicateEditorTest, RowsShowTheComparisonsAndGiveThemBackEditedOrNot)
{
    const auto far = ComparisonPredicate::withKeyPath("distance", T::GreaterThan, 10.0);
    const auto stored = CompoundPredicate::orPredicate({far, Predicate::withValue(true),
                                                        ComparisonPredicate::withKeyPath("weather", T::EqualTo, "rain")});
    // An Or of three gives four rows: the Or itself, then row 0 (distance, editable), row 1 (TRUE)
    // and row 2 (weather, which no template covers).
    editor.setObjectValue(stored);
    ASSERT_EQ(editor.numberOfRows(), 4);
    EXPECT_FALSE(editor.isReadOnlyRow(0));
    EXPECT_TRUE(editor.isReadOnlyRow(1)); // TRUE
    EXPECT_TRUE(editor.isReadOnlyRow(2)); // no template for the key path
    EXPECT_EQ(editor.leftPopUp(0)->currentText(), "Strecke");
    EXPECT_EQ(editor.operatorPopUp(0)->currentText(), "is greater than");
    // The double 10.0 shows as 10.
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor.valueField(0))->text(), "10");
    EXPECT_GE(editor.valueField(0)->minimumWidth(), 50);
    EXPECT_EQ(editor.objectValue(), stored); // untouched: the very predicate

    // The label is read again only when updateTrailingLabels runs.
    unit = "mi";
    editor.updateTrailingLabels();
    EXPECT_EQ(editor.trailingLabelText(0), "mi");

    auto* field = qobject_cast<QLineEdit*>(editor.valueField(0));
    field->setText("12.5");
    // setText alone does not emit textEdited, so the signal is emitted by hand, as typing would,
    // to make the editor rebuild its value and report the change.
    Q_EMIT field->textEdited("12.5");
    EXPECT_EQ(changes, 1);
    const auto edited = editor.objectValue();
    ASSERT_EQ(edited->kind(), Predicate::Kind::Compound);
    const auto& compound = static_cast<const CompoundPredicate&>(*edited);
    EXPECT_EQ(compound.compoundPredicateType(), CompoundPredicateType::Or);
    ASSERT_EQ(compound.subpredicates().size(), 3);
    EXPECT_EQ(compound.subpredicates()[0]->predicateFormat(), "distance > 12.5");
    // The read-only TRUE row is carried over as the same object.
    EXPECT_EQ(compound.subpredicates()[1], stored->kind() == Predicate::Kind::Compound
                                               ? static_cast<const CompoundPredicate&>(*stored).subpredicates()[1]
                                               : nullptr);
}

TEST_F(PredicateEditorTest, AddingRemovingAndNoneOfTheRows)
{
    // TRUE on its own still gets a root row, so there are two rows.
    editor.setObjectValue(Predicate::withValue(true));
    EXPECT_EQ(editor.numberOfRows(), 2);
    EXPECT_TRUE(editor.isReadOnlyRow(0));
    EXPECT_EQ(editor.objectValue()->predicateFormat(), "TRUEPREDICATE");

    editor.addRow();
    EXPECT_EQ(editor.numberOfRows(), 3);
    // Index 1 of the left pop-up picks the distance template, whose first operator, <, becomes the
    // row's operator.
    editor.leftPopUp(1)->setCurrentIndex(1); // a distance row
    auto* field = qobject_cast<QLineEdit*>(editor.valueField(1));
    ASSERT_TRUE(field);
    field->setText("5");
    Q_EMIT field->textEdited("5");
    EXPECT_EQ(editor.trailingLabelText(1), "km");
    editor.removeRow(0);
    EXPECT_EQ(editor.numberOfRows(), 2);
    editor.removeRow(0); // the last row stays
    EXPECT_EQ(editor.numberOfRows(), 2);
    const auto oneRow = editor.objectValue();
    EXPECT_EQ(oneRow->predicateFormat(), "distance < 5");
    // Evaluated against an empty value, the comparison is false.
    EXPECT_FALSE(oneRow->evaluateWithObject(QVariant()));
}

TEST_F(PredicateEditorTest, NestedCompoundsAreRowsOfTheirOwnAndEditable)
{
    const auto far = ComparisonPredicate::withKeyPath("distance", T::GreaterThan, 10.0);
    const auto park = ComparisonPredicate::withKeyPath("location", T::EqualTo, "Park", CaseInsensitivePredicateOption);
    const auto shortOne = ComparisonPredicate::withKeyPath("distance", T::LessThan, 5.0);
    const auto neither = CompoundPredicate::notPredicate(CompoundPredicate::orPredicate({park}));
    const auto stored = CompoundPredicate::andPredicate({far, CompoundPredicate::orPredicate({park, shortOne}), neither});
    editor.setObjectValue(stored);
    // far; any of (park, short); none of (park)
    ASSERT_EQ(editor.numberOfRows(), 7);
    // Seven rows: the root, far, the Or, its park and short, the Not-Or shown as one None row, and
    // its park.
    const int expectedDepths[] = {0, 0, 1, 1, 0, 1};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(editor.depthOfRow(row), expectedDepths[row]) << row;
    ASSERT_TRUE(editor.compoundPopUp(1));
    EXPECT_EQ(editor.compoundPopUp(1)->currentText(), "Any");
    EXPECT_EQ(editor.compoundPopUp(4)->currentText(), "None");
    EXPECT_FALSE(editor.isReadOnlyRow(1));
    EXPECT_EQ(editor.compoundPopUp(0), nullptr);
    EXPECT_EQ(editor.objectValue(), stored); // untouched: the very predicate

    // A value inside the nested compound: only that compound is made anew.
    auto* field = qobject_cast<QLineEdit*>(editor.valueField(3));
    ASSERT_TRUE(field);
    field->setText("7");
    Q_EMIT field->textEdited("7");
    auto edited = std::static_pointer_cast<const CompoundPredicate>(editor.objectValue());
    ASSERT_EQ(edited->subpredicates().size(), 3);
    EXPECT_EQ(edited->subpredicates()[0], far);
    EXPECT_EQ(edited->subpredicates()[1]->predicateFormat(), CompoundPredicate::orPredicate({park, ComparisonPredicate::withKeyPath("distance", T::LessThan, 7.0)})->predicateFormat());
    EXPECT_EQ(edited->subpredicates()[2], neither);

    // The nested kind, a row added into it and one removed from it.
    editor.compoundPopUp(1)->setCurrentIndex(2);
    // addRow(1) appends inside that compound after park and short, so the new row is row 4 at
    // depth 1; choosing distance and typing 20 gives distance < 20.
    editor.addRow(1);
    EXPECT_EQ(editor.depthOfRow(4), 1);
    editor.leftPopUp(4)->setCurrentIndex(1);
    auto* added = qobject_cast<QLineEdit*>(editor.valueField(4));
    added->setText("20");
    Q_EMIT added->textEdited("20");
    editor.removeRow(2); // park
    edited = std::static_pointer_cast<const CompoundPredicate>(editor.objectValue());
    EXPECT_EQ(edited->subpredicates()[1]->predicateFormat(),
              CompoundPredicate::notPredicate(CompoundPredicate::orPredicate({ComparisonPredicate::withKeyPath("distance", T::LessThan, 7.0),
                                                                              ComparisonPredicate::withKeyPath("distance", T::LessThan, 20.0)}))
                  ->predicateFormat());
    const QVariantMap object{{"distance", 15.0}, {"location", "park"}};
    EXPECT_FALSE(edited->evaluateWithObject(QVariant(object))); // 15 is below 20

    // Removing a compound row takes its rows; a new compound comes with one row.
    editor.removeRow(1);
    EXPECT_EQ(editor.numberOfRows(), 4);
    // The new compound lands after far as row 1, an And with one row; typing Lake there gives a
    // case-insensitive location == Lake from the first template.
    editor.addCompoundRow(0);
    EXPECT_EQ(editor.numberOfRows(), 6);
    EXPECT_TRUE(editor.compoundPopUp(1));
    EXPECT_EQ(editor.depthOfRow(2), 1);
    auto* inner = qobject_cast<QLineEdit*>(editor.valueField(2));
    ASSERT_TRUE(inner);
    inner->setText("Lake");
    Q_EMIT inner->textEdited("Lake");
    edited = std::static_pointer_cast<const CompoundPredicate>(editor.objectValue());
    ASSERT_EQ(edited->subpredicates().size(), 3);
    EXPECT_EQ(edited->subpredicates()[1]->predicateFormat(),
              CompoundPredicate::andPredicate({ComparisonPredicate::withKeyPath("location", T::EqualTo, "Lake", CaseInsensitivePredicateOption)})
                  ->predicateFormat());
    // The "+" menus: the top one adds a compound at the end, a compound's own adds inside it.
    const auto addButtonIn = [](QWidget* row) {
        for (QToolButton* button : row->findChildren<QToolButton*>())
            if (button->menu())
                return button;
        // The explicit null cast gives both returns the same type, so the lambda's return type
        // deduces to QToolButton*.
        return static_cast<QToolButton*>(nullptr);
    };
    // The root's button is the visible one with a menu that lies outside the rows of the two
    // nested compounds, now at rows 1 and 3.
    QToolButton* top = nullptr;
    for (QToolButton* button : editor.findChildren<QToolButton*>())
        if (button->menu() && button->isVisibleTo(&editor) && button->parentWidget() != editor.compoundPopUp(1)->parentWidget()
            && button->parentWidget() != editor.compoundPopUp(3)->parentWidget())
            top = button;
    const QList<QToolButton*> adds = {top, addButtonIn(editor.compoundPopUp(1)->parentWidget())};
    ASSERT_TRUE(adds[0] && adds[1]);
    ASSERT_EQ(adds[1]->menu()->actions().size(), 2);
    // The new compound becomes row 3 at depth 1, and its own row is row 4 at depth 2, giving eight
    // rows.
    adds[1]->menu()->actions()[1]->trigger(); // inside the compound of row 1
    EXPECT_EQ(editor.numberOfRows(), 8);
    EXPECT_TRUE(editor.compoundPopUp(3));
    EXPECT_EQ(editor.depthOfRow(3), 1);
    EXPECT_EQ(editor.depthOfRow(4), 2);
    // Adds rows 7 (a compound at depth 0) and 8, ten in all.
    adds[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(editor.numberOfRows(), 10);
    EXPECT_EQ(editor.depthOfRow(7), 0);
    EXPECT_TRUE(editor.compoundPopUp(7));
}

} // namespace

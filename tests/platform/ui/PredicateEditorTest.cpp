#include "platform/ui/PredicateEditor.h"

#include "platform/ui/UiTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace platform;

namespace {

using T = PredicateOperatorType;

std::vector<PredicateEditorRowTemplate> templates(QString* unit)
{
    std::vector<PredicateEditorRowTemplate> result;
    result.emplace_back("location", "Location", QList<T>{T::EqualTo, T::Contains}, PredicateAttributeType::String,
                        CaseInsensitivePredicateOption);
    result.emplace_back("distance", "Distance", QList<T>{T::LessThan, T::GreaterThan}, PredicateAttributeType::Double);
    result.back().setTrailingLabel([unit] { return *unit; });
    return result;
}

class PredicateEditorTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        editor.setRowTemplates(templates(&unit));
        editor.setFormattingStrings([](const QString& key) { return key == "Distance" ? QStringLiteral("Strecke") : key; });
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
    editor.setObjectValue(stored);
    ASSERT_EQ(editor.numberOfRows(), 4);
    EXPECT_FALSE(editor.isReadOnlyRow(0));
    EXPECT_TRUE(editor.isReadOnlyRow(1)); // TRUE
    EXPECT_TRUE(editor.isReadOnlyRow(2)); // no template for the key path
    EXPECT_EQ(editor.leftPopUp(0)->currentText(), "Strecke");
    EXPECT_EQ(editor.operatorPopUp(0)->currentText(), "is greater than");
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor.valueField(0))->text(), "10");
    EXPECT_GE(editor.valueField(0)->minimumWidth(), 50);
    EXPECT_EQ(editor.objectValue(), stored); // untouched: the very predicate

    unit = "mi";
    editor.updateTrailingLabels();
    EXPECT_EQ(editor.trailingLabelText(0), "mi");

    auto* field = qobject_cast<QLineEdit*>(editor.valueField(0));
    field->setText("12.5");
    Q_EMIT field->textEdited("12.5");
    EXPECT_EQ(changes, 1);
    const auto edited = editor.objectValue();
    ASSERT_EQ(edited->kind(), Predicate::Kind::Compound);
    const auto& compound = static_cast<const CompoundPredicate&>(*edited);
    EXPECT_EQ(compound.compoundPredicateType(), CompoundPredicateType::Or);
    ASSERT_EQ(compound.subpredicates().size(), 3);
    EXPECT_EQ(compound.subpredicates()[0]->predicateFormat(), "distance > 12.5");
    EXPECT_EQ(compound.subpredicates()[1], stored->kind() == Predicate::Kind::Compound
                                               ? static_cast<const CompoundPredicate&>(*stored).subpredicates()[1]
                                               : nullptr);
}

TEST_F(PredicateEditorTest, AddingRemovingAndNoneOfTheRows)
{
    editor.setObjectValue(Predicate::withValue(true));
    EXPECT_EQ(editor.numberOfRows(), 2);
    EXPECT_TRUE(editor.isReadOnlyRow(0));
    EXPECT_EQ(editor.objectValue()->predicateFormat(), "TRUEPREDICATE");

    editor.addRow();
    EXPECT_EQ(editor.numberOfRows(), 3);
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
    EXPECT_FALSE(oneRow->evaluateWithObject(QVariant()));
}

} // namespace

/*
 * Checks that controls bound to model key paths show and write their values. A text field shows
 * weights through a transformer registered by name, shows placeholders for the selection markers,
 * and holds typed text until its controller commits or discards it. Edits are simulated by type(),
 * which sets the line editor text and emits textEdited by hand. Further tests cover a binding to a
 * missing key, unknown binding names, a check box, a pop-up fed by three bindings, segment
 * tracking modes and fonts per control size.
 */
#include "platform/core/ValueTransformer.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"

#include "ModelFixtures.h"
#include "UiTestSupport.h"
#include "support/LogCapture.h"

#include <QLineEdit>

using namespace platform;
using tarvik::test::Person;

namespace {

// Kilograms shown as "60 kg"; typed text must start with a number.
class KilogramText : public ValueTransformer {
public:
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override
    {
        // An invalid value stays invalid so the field can show its null placeholder; 60.0 becomes
        // "60 kg".
        return value.isValid() ? QVariant(QStringLiteral("%1 kg").arg(value.toDouble())) : QVariant();
    }
    QVariant reverseTransformedValue(const QVariant& value) const override
    {
        bool ok = false;
        // Only the text before the first space is parsed: "72 kg" gives 72, "99" gives 99, and
        // "heavy" fails, giving an invalid value.
        const double number = value.toString().section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
};

class ActionCounter : public ActionTarget {
public:
    bool respondsToAction(const QString& action) const override { return action == "changed:"; }
    bool performAction(const QString&, const ActionArgument&) override
    {
        ++count;
        return true;
    }
    int count = 0;
};

void type(TextField& field, const QString& text)
{
    field.lineEditor()->setText(text);
    // QLineEdit::setText does not emit textEdited, so the signal is emitted here to make the field
    // treat the change as a user edit.
    Q_EMIT field.lineEditor()->textEdited(text);
}

class ControlBindingTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Registered before each test because the binding options name the transformer by this
        // string.
        ValueTransformer::registerClass<KilogramText>(QStringLiteral("KilogramTextTransformer"));
    }
};

} // namespace

TEST_F(ControlBindingTest, TextFieldShowsPlaceholdersForMarkersAndCommitsOrDiscardsEdits)
{
    // Cid has no weight, which gives the null placeholder when he alone is selected.
    QList<std::shared_ptr<Person>> people = {Person::make("Ann", "a", 30, 60), Person::make("Bob", "a", 40, 80),
                                             Person::make("Cid", "a", 25)};
    auto controller = std::make_shared<ArrayController>();
    controller->setContent({people.begin(), people.end()});
    TextField field(QRectF(0, 0, 120, 22));
    const QVariantMap options = {{BindingOption::ValueTransformerName, "KilogramTextTransformer"},
                                 {BindingOption::NullPlaceholder, "No weight"},
                                 {BindingOption::MultipleValuesPlaceholder, "Mixed"},
                                 {BindingOption::NoSelectionPlaceholder, "Nothing selected"}};
    field.bind(BindingName::Value, controller, "selection.weight", options);
    EXPECT_EQ(field.infoForBinding(BindingName::Value).value(ObservedKeyPathKey), QVariant("selection.weight"));
    EXPECT_EQ(field.infoForBinding(BindingName::Value).value(OptionsKey).toMap(), options);
    // No selection was set, so showing Ann's weight means the controller starts with the first
    // object selected.
    EXPECT_EQ(field.lineEditor()->text(), "60 kg");

    struct Case {
        IndexSet selection;
        QString text;
        QString placeholder;
        bool editable;
    };
    // Ann and Bob weigh 60 and 80, giving Mixed; an empty selection also makes the field
    // uneditable; Cid's missing weight gives No weight; Bob alone shows his value with no
    // placeholder.
    const Case cases[] = {{IndexSet{0, 1}, "", "Mixed", true},
                          {IndexSet(), "", "Nothing selected", false},
                          {IndexSet{2}, "", "No weight", true},
                          {IndexSet{1}, "80 kg", "", true}};
    for (const Case& c : cases) {
        controller->setSelectionIndexes(c.selection);
        EXPECT_EQ(field.lineEditor()->text(), c.text) << c.placeholder.toStdString();
        EXPECT_EQ(field.lineEditor()->placeholderText(), c.placeholder);
        EXPECT_EQ(field.isEditable(), c.editable) << c.placeholder.toStdString();
    }

    controller->setSelectionIndexes(IndexSet{0});
    type(field, "72 kg");
    EXPECT_TRUE(field.isEditing());
    EXPECT_EQ(people[0]->weight(), 60.0); // not before the edit is committed
    EXPECT_TRUE(controller->commitEditing());
    EXPECT_EQ(people[0]->weight(), 72.0);
    EXPECT_EQ(field.lineEditor()->text(), "72 kg");

    type(field, "99");
    controller->discardEditing();
    EXPECT_EQ(field.lineEditor()->text(), "72 kg");
    EXPECT_EQ(people[0]->weight(), 72.0);

    type(field, "heavy");
    // "heavy" cannot be turned back into a number, so the commit fails and the field keeps the
    // text and stays in editing.
    EXPECT_FALSE(controller->commitEditing());
    EXPECT_EQ(people[0]->weight(), 72.0);
    EXPECT_EQ(field.lineEditor()->text(), "heavy");
    EXPECT_TRUE(field.isEditing());
}

TEST_F(ControlBindingTest, ABindingToAMissingKeyShowsThePlaceholderAndLogsOnce)
{
    auto person = Person::make("Ann");
    TextField field(QRectF(0, 0, 120, 22));
    tarvik::test::LogCapture log;
    EXPECT_NO_THROW(field.bind(BindingName::Value, person, "shoeSize", {{BindingOption::NullPlaceholder, "none"}}));
    EXPECT_EQ(field.lineEditor()->placeholderText(), "none");
    EXPECT_EQ(field.lineEditor()->text(), "");
    person->setName("Ben");
    // Only one line is logged for the missing key, even after the person changes.
    EXPECT_EQ(log.lines.size(), 1);

    // Names a control does not expose are ignored.
    field.bind("noSuchBinding", person, "name");
    EXPECT_TRUE(field.infoForBinding("noSuchBinding").isEmpty());
}

TEST_F(ControlBindingTest, ButtonsPopUpsAndSegmentsWriteTheirBindingsAndSendTheirActions)
{
    ActionCounter counter;
    auto person = Person::make("Ann", "b", 1);

    Button check(Button::Type::CheckBox);
    check.setTarget(&counter);
    check.setAction("changed:");
    check.bind(BindingName::Value, person, "age");
    // Age 1 reads as on; the click turns it off, writes 0 back to age and sends the action once.
    EXPECT_EQ(check.state(), ControlStateValueOn);
    check.performClick();
    EXPECT_EQ(check.state(), ControlStateValueOff);
    EXPECT_EQ(person->age(), 0);
    EXPECT_EQ(counter.count, 1);

    PopUpButton popUp;
    auto groups = Person::make("groups");
    QList<std::shared_ptr<Person>> choices = {Person::make("a"), Person::make("b"), Person::make("c")};
    groups->setChildren(choices);
    // Content supplies the items, content values their titles, and the selected value picks the
    // item whose title matches the person's group "b", index 1.
    popUp.bind(BindingName::Content, groups, "children");
    popUp.bind(BindingName::ContentValues, groups, "children.name");
    popUp.bind(BindingName::SelectedValue, person, "group");
    EXPECT_EQ(popUp.itemTitles(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    popUp.chooseItemAtIndex(2);
    EXPECT_EQ(person->group(), "c");
    EXPECT_EQ(popUp.selectedItem()->representedObject(), QVariant::fromValue(ObjectRef(choices[2])));

    SegmentedControl segments;
    segments.setSegmentCount(3);
    // In the default mode a click on segment 2 clears segment 1; in SelectAny mode segment 2 stays
    // selected when 0 is clicked.
    segments.clickSegment(1);
    segments.clickSegment(2);
    EXPECT_FALSE(segments.isSelectedForSegment(1));
    EXPECT_TRUE(segments.isSelectedForSegment(2));
    segments.setTrackingMode(SegmentedControl::TrackingMode::SelectAny);
    segments.clickSegment(0);
    EXPECT_TRUE(segments.isSelectedForSegment(0));
    EXPECT_TRUE(segments.isSelectedForSegment(2));
    segments.setTrackingMode(SegmentedControl::TrackingMode::Momentary);
    segments.setEnabled(false, 1);
    segments.clickSegment(1);
    EXPECT_EQ(segments.selectedSegment(), 0); // a disabled segment takes no click

    // Regular, small and mini sizes give 13, 11 and 9 points, and the check box's font must agree
    // with systemFontSizeForControlSize for each.
    for (const auto& [size, points] : {std::pair{ControlSize::Regular, 13.0}, {ControlSize::Small, 11.0}, {ControlSize::Mini, 9.0}}) {
        check.setControlSize(size);
        EXPECT_EQ(check.font().pointSize(), points);
        EXPECT_EQ(systemFontSizeForControlSize(size), points);
    }
}

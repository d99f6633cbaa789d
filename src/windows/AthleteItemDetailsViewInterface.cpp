// The form of the athlete log entry editor ("AthleteItemDetailsView"), laid out in code: the
// coloured top with the picture, the date and the BMI, then the measures in three groups
// that the segmented control switches.

#include "src/windows/AthleteItemDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/QZNumberFormatter.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Form metrics in points: the width of the whole form, the height of the coloured top strip, the
// pitch of one measure row, the label column width, and the x and width of the value fields.
constexpr double kItemDetailsWidth = 420.0;
constexpr double kItemTopHeight = 92.0;
constexpr double kItemRow = 26.0;
// The page height is sized for ten rows, which is exactly the number of rows in the body group,
// its largest: 10 × 26 + 8 gives a 268-point page.
constexpr double kItemRows = 10;
constexpr double kItemLabelWidth = 150.0;
constexpr double kItemFieldX = 170.0;
constexpr double kItemFieldWidth = 90.0;

// Picks the unit label shown to the right of a field; Weight rows also get the weight value
// transformer in bindFields.
enum class MeasureUnit { None, Weight, Percent, BeatsPerMinute, Kilocalories, Hours };

// key is the item key path that bindFields binds under "selection.", and labelKey is the
// localization key of the row's label.
struct MeasureRow {
    const char* key;
    const char* labelKey;
    MeasureUnit unit;
};

// The groups of the form; every measure edited here is one row.
const std::vector<std::vector<MeasureRow>>& measureGroups()
{
    // Built once, on the first call. The order of the groups gives the segment and tab indexes,
    // and the order of the rows gives their top-to-bottom order on each page.
    static const std::vector<std::vector<MeasureRow>> groups{
        {
            {"weight", "UI:AthleteItem:Weight", MeasureUnit::Weight},
            {"bodyFatMass", "UI:AthleteItem:Body Fat Mass", MeasureUnit::Weight},
            {"bodyFatPercent", "UI:AthleteItem:Body Fat Percent", MeasureUnit::Percent},
            {"visceralFatMass", "UI:AthleteItem:Visceral Fat Mass", MeasureUnit::Weight},
            {"visceralFatRating", "UI:AthleteItem:Visceral Fat Rating", MeasureUnit::None},
            {"totalBodyWater", "UI:AthleteItem:Body Water", MeasureUnit::Percent},
            {"boneMass", "UI:AthleteItem:Bone Mass", MeasureUnit::Weight},
            {"muscleMass", "UI:AthleteItem:Muscle Mass", MeasureUnit::Weight},
            {"physiqueRating", "UI:AthleteItem:Physique Rating", MeasureUnit::None},
            {"skinfold", "UI:AthleteItem:Skinfold", MeasureUnit::None},
        },
        {
            {"restingHeartrate", "UI:AthleteItem:Resting Heart Rate", MeasureUnit::BeatsPerMinute},
            {"maximumHeartrate", "UI:AthleteItem:Maximum Heart Rate", MeasureUnit::BeatsPerMinute},
            {"recoveryHeartrate", "UI:AthleteItem:Recovery Heart Rate", MeasureUnit::BeatsPerMinute},
            {"VO2max", "UI:AthleteItem:VO2max", MeasureUnit::None},
            {"bloodPressureSystolic", "UI:AthleteItem:Systolic Blood Pressure", MeasureUnit::None},
            {"bloodPressureDiastolic", "UI:AthleteItem:Diastolic Blood Pressure", MeasureUnit::None},
            {"basalMetabolicRate", "UI:AthleteItem:Basal Metabolic Rate", MeasureUnit::Kilocalories},
            {"activeMetabolicRate", "UI:AthleteItem:Active Metabolic Rate", MeasureUnit::Kilocalories},
            {"metabolicAge", "UI:AthleteItem:Metabolic Age", MeasureUnit::None},
        },
        {
            {"sleepHours", "UI:AthleteItem:Sleep Hours", MeasureUnit::Hours},
            {"sleepQuality", "UI:AthleteItem:Sleep Quality", MeasureUnit::None},
            {"mood", "UI:AthleteItem:Mood", MeasureUnit::None},
            {"calorieIntake", "UI:AthleteItem:Calorie Intake", MeasureUnit::Kilocalories},
        },
    };
    return groups;
}

// One title per group, read with the same index as measureGroups(); the two lists must keep the
// same number of groups.
const char* const kMeasureGroupKeys[] = {"UI:AthleteItem:Group:Body", "UI:AthleteItem:Group:Heart",
                                         "UI:AthleteItem:Group:Wellbeing"};

// Measures with up to two fraction digits; an emptied field removes the value.
class AthleteMeasureFormatter : public Formatter {
public:
    // Decimal style with at most two fraction digits applies to both display and parsing, for the
    // measure fields and the BMI field.
    AthleteMeasureFormatter()
    {
        m_number.setNumberStyle(QZNumberFormatter::NumberStyle::Decimal);
        m_number.setMaximumFractionDigits(2);
    }
    QString stringForObjectValue(const QVariant& value) const override { return m_number.stringForObjectValue(value); }
    // Parsing goes to the number formatter, and its return value decides whether the field accepts
    // the typed text.
    bool getObjectValue(QVariant& value, const QString& string, QString* error) const override
    {
        return m_number.getObjectValue(&value, string, error);
    }

private:
    QZNumberFormatter m_number;
};

// A weight unit follows the preferences, so it matches the unit the user has chosen; None returns
// an empty string, so that row still gets a unit label, but a blank one.
QString measureUnitText(MeasureUnit unit, const AppPreferences& preferences)
{
    switch (unit) {
    case MeasureUnit::Weight:
        return preferences.weightUnitName();
    case MeasureUnit::Percent:
        return QStringLiteral("%");
    case MeasureUnit::BeatsPerMinute:
        return localized(QStringLiteral("UI:AthleteItem:Unit:bpm"));
    case MeasureUnit::Kilocalories:
        return localized(QStringLiteral("UI:AthleteItem:Unit:kcal"));
    case MeasureUnit::Hours:
        return localized(QStringLiteral("UI:AthleteItem:Unit:h"));
    case MeasureUnit::None:
        break;
    }
    return {};
}

// A frame given from the parent's top edge, in the parent's y-up coordinates.
QRectF itemFrame(const View& parent, double x, double top, double width, double height)
{
    // Converts a top-down position to y-up. Example: a parent 92 tall, top 10 and height 72 give y
    // = 92 − 10 − 72 = 10.
    return QRectF(x, parent.bounds().height() - top - height, width, height);
}

// Labels on the coloured top use QZLabelTextField, all others a plain TextField. The frame is
// shifted down 3 and made 17 tall so the text lines up with a 22-tall field that has the same row
// top.
TextField* itemLabel(View& parent, const QString& text, double x, double top, double width, bool onColour = false)
{
    TextField* label = onColour ? new QZLabelTextField : new TextField;
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setFont(Font::systemFont(11));
    label->setStringValue(text);
    label->setFrame(itemFrame(parent, x, top + 3, width, 17));
    parent.addSubview(label);
    return label;
}

} // namespace

// The root is 92 + 8 + 24 + 8 + 268 = 400 tall. Its frame is set first because itemFrame measures
// from the parent's bounds. m_preferences must already be set, because measureUnitText reads it.
void AthleteItemDetailsViewController::buildInterface(View& root)
{
    const double pageHeight = kItemRows * kItemRow + 8;
    root.setFrame(QRectF(0, 0, kItemDetailsWidth, kItemTopHeight + 8 + 24 + 8 + pageHeight));

    // ViewMinYMargin makes the bottom margin flexible, so in y-up coordinates the strip stays
    // pinned to the top when the root grows.
    m_topBackgroundView = new QZLabelTextFieldBackgroundView(itemFrame(root, 0, 0, kItemDetailsWidth, kItemTopHeight));
    m_topBackgroundView->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    root.addSubview(m_topBackgroundView);
    View& top = *m_topBackgroundView;
    // A 72-point picture with a 10-point margin above and below inside the 92-point strip;
    // registering for drops is what lets dropped images reach
    // QZBorderedImageViewDidReceiveDroppedImage.
    m_itemImageView = new QZBorderedImageView(itemFrame(top, 12, 10, 72, 72));
    m_itemImageView->registerForImageDrops();
    top.addSubview(m_itemImageView);
    itemLabel(top, localized(QStringLiteral("UI:AthleteItem:Date")), 100, 14, 60, true);
    m_datePicker = new DatePicker(itemFrame(top, 170, 12, 200, 22));
    m_datePicker->setElements(DatePicker::YearMonthDay | DatePicker::HourMinute);
    top.addSubview(m_datePicker);
    itemLabel(top, localized(QStringLiteral("UI:AthleteItem:BMI")), 100, 50, 60, true);
    // An empty, non-editable label that shows the BMI; its value comes from the bodyMassIndex
    // binding set up in bindFields.
    m_bodyMassIndexField = itemLabel(top, QString(), 170, 50, 90, true);
    m_bodyMassIndexField->setFont(Font::boldSystemFont(12));
    m_bodyMassIndexField->setFormatter(std::make_shared<AthleteMeasureFormatter>());

    const auto& groups = measureGroups();
    // Sits 8 points below the top strip. The 396-point width is split evenly, so each of the three
    // segments is 132 wide.
    m_groupSegments = new SegmentedControl(itemFrame(root, 12, kItemTopHeight + 8, kItemDetailsWidth - 24, 24));
    m_groupSegments->setSegmentCount(int(groups.size()));
    for (int index = 0; index < int(groups.size()); ++index) {
        m_groupSegments->setLabel(localized(QString::fromLatin1(kMeasureGroupKeys[index])), index);
        m_groupSegments->setWidth((kItemDetailsWidth - 24) / groups.size(), index);
    }
    m_groupSegments->setSelectedSegment(0);
    // selectGroup: switches the tab page; segment index and tab index are the same number.
    m_groupSegments->setTarget(this);
    m_groupSegments->setAction(QStringLiteral("selectGroup:"));
    root.addSubview(m_groupSegments);

    // A tab view with no tabs and no border fills the bottom 268 points, so the segmented control
    // is the only way to change page.
    m_tabView = new TabView(QRectF(0, 0, kItemDetailsWidth, pageHeight));
    m_tabView->setTabViewType(TabView::Type::NoTabsNoBorder);
    m_tabView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root.addSubview(m_tabView);
    // A single formatter instance is shared by every measure field on every page.
    const auto formatter = std::make_shared<AthleteMeasureFormatter>();
    for (int index = 0; index < int(groups.size()); ++index) {
        // The page is made at the content size and gets its frame in the tab view's content
        // rectangle only after it has been added as a tab item.
        auto* page = new View(QRectF(QPointF(), m_tabView->contentRect().size()));
        m_tabView->addTabViewItem(std::make_unique<TabViewItem>(index, QString(), page));
        page->setFrame(m_tabView->contentRect());
        // Row tops step by 26 from 4, so the third row starts at 56.
        double rowTop = 4;
        for (const MeasureRow& row : groups[index]) {
            itemLabel(*page, localized(QString::fromLatin1(row.labelKey)), 12, rowTop, kItemLabelWidth);
            auto* field = new TextField(itemFrame(*page, kItemFieldX, rowTop, kItemFieldWidth, 22));
            field->setFont(Font::systemFont(12));
            field->setFormatter(formatter);
            page->addSubview(field);
            itemLabel(*page, measureUnitText(row.unit, *m_preferences), kItemFieldX + kItemFieldWidth + 6, rowTop, 60);
            // Records each key with its field in group order; fieldForKey and bindFields look
            // fields up by this key.
            m_measureFields.emplace_back(QString::fromLatin1(row.key), field);
            rowTop += kItemRow;
        }
        // Notes appear only on the last page, below its four rows (row top 108), and are 420 − 170
        // − 12 = 238 wide.
        if (index == int(groups.size()) - 1) {
            itemLabel(*page, localized(QStringLiteral("UI:AthleteItem:Notes")), 12, rowTop, kItemLabelWidth);
            m_notesField = new TextField(itemFrame(*page, kItemFieldX, rowTop, kItemDetailsWidth - kItemFieldX - 12, 66));
            m_notesField->setFont(Font::systemFont(12));
            page->addSubview(m_notesField);
        }
    }
    // Shows page 0 to match segment 0, which was selected above.
    m_tabView->selectTabViewItemAtIndex(0);
}

// A linear search over the rows; the first field whose key matches is returned.
TextField* AthleteItemDetailsViewController::fieldForKey(const QString& key) const
{
    for (const auto& [measureKey, field] : m_measureFields)
        if (measureKey == key)
            return field;
    return nullptr;
}

// Each field binds to selection.<key> of the items controller, so an edit writes to every selected
// entry. When the entries differ, the multiple-values placeholder appears, and typing over it sets
// all of them.
void AthleteItemDetailsViewController::bindFields()
{
    const QVariantMap options{
        {BindingOption::MultipleValuesPlaceholder, localized(QStringLiteral("UI:AthleteItem:Multiple Values"))},
        {BindingOption::AllowsEditingMultipleValuesSelection, true},
    };
    QVariantMap weightOptions = options;
    // Weight rows also pass through WeightValueTransformer; every other row is bound without a
    // transformer.
    weightOptions.insert(BindingOption::ValueTransformer,
                         QVariant::fromValue(std::static_pointer_cast<ValueTransformer>(std::make_shared<WeightValueTransformer>())));
    for (const auto& groups = measureGroups(); const auto& group : groups)
        for (const MeasureRow& row : group) {
            const QString key = QString::fromLatin1(row.key);
            // The result of fieldForKey is not checked, so this must run after buildInterface,
            // which creates a field for every row of the same measureGroups().
            fieldForKey(key)->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.") + key,
                                   row.unit == MeasureUnit::Weight ? weightOptions : options);
        }
    m_notesField->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.notes"), options);
    m_datePicker->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.date"), options);
    // Only a controller owned by a shared pointer can be bound to; a bare one shows no BMI.
    if (const auto self = weak_from_this().lock())
        m_bodyMassIndexField->bind(BindingName::Value, self, QStringLiteral("bodyMassIndex"));
}

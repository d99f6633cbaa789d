// The form of the equipment details editor ("EquipmentDetailsView"), laid out in code: the
// tinted top area with the picture, name, brand, store and lock, then two pages: the
// descriptive fields with tags and parts, and the usage counters with their offsets.

#include "src/windows/EquipmentDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZNumberFieldFormatter.h"
#include "framework/controls/QZFixedBindingComboBox.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Width of the root, the top area and both tab pages. The combos, the lock and the page fields are
// all placed from this value.
constexpr double kEquipmentDetailsWidth = 440.0;
// Height of the tinted top area. The 84-point picture at top 10 leaves a 10-point margin below it.
constexpr double kEquipmentDetailsTopHeight = 104.0;
// Row pitch on both pages: a 22-point field plus 6 points of space.
constexpr double kEquipmentDetailsRow = 28.0;
// With the 12 points added in buildInterface, pages are 9 × 28 + 12 = 264 points tall.
constexpr double kEquipmentDetailsPageRows = 9;
constexpr double kEquipmentDetailsLabelWidth = 92.0;
constexpr double kEquipmentDetailsFieldX = 108.0;
constexpr double kEquipmentDetailsNumberWidth = 90.0;

// Picks a number field's value transformer and its unit label. Count and Plain get neither, so
// their values reach the field untransformed.
enum class EquipmentDetailsQuantity { Count, Distance, Elevation, Duration, Weight, Plain };

// A number field of the form: the item key and the key of its offset (empty for none).
struct EquipmentDetailsNumberRow {
    // Model key of the total shown on the usage page, bound as "selection." plus this key.
    const char* key;
    // Model key of the editable amount entered for use before tracking.
    const char* initialKey;
    // Localization key of the row's label.
    const char* labelKey;
    // Shared by both keys of the row, so the two fields convert alike.
    EquipmentDetailsQuantity quantity;
};

// The usage page makes one row per entry, in this order. equipmentDetailsQuantity also looks keys
// up here.
const EquipmentDetailsNumberRow kEquipmentDetailsUsageRows[] = {
    {"distance", "initialDistance", "UI:EquipmentDetails:Distance", EquipmentDetailsQuantity::Distance},
    {"duration", "initialDuration", "UI:EquipmentDetails:Duration", EquipmentDetailsQuantity::Duration},
    {"usageCount", "initialUsageCount", "UI:EquipmentDetails:Uses", EquipmentDetailsQuantity::Count},
    {"ascent", "initialAscent", "UI:EquipmentDetails:Ascent", EquipmentDetailsQuantity::Elevation},
    {"descent", "initialDescent", "UI:EquipmentDetails:Descent", EquipmentDetailsQuantity::Elevation},
};

// Token lists without tokens are stored as none: items without tags or parts have none.
class EquipmentTokenListTransformer : public ValueTransformer {
public:
    // Reverse transformation is turned on so that edits in the token fields pass through
    // reverseTransformedValue on their way back to the item.
    bool allowsReverseTransformation() const override { return true; }
    QVariant reverseTransformedValue(const QVariant& value) const override
    {
        // An empty token list becomes a null variant, and any non-empty list is returned
        // unchanged.
        return value.toList().isEmpty() ? QVariant() : value;
    }
};

// Returns a new transformer on each call, so every binding gets its own. It returns nullptr for
// Count and Plain, and bindUnitFields then adds no transformer option.
std::shared_ptr<ValueTransformer> equipmentDetailsTransformer(EquipmentDetailsQuantity quantity)
{
    switch (quantity) {
    case EquipmentDetailsQuantity::Distance:
        return std::make_shared<DistanceValueTransformer>();
    case EquipmentDetailsQuantity::Elevation:
        return std::make_shared<SmallDistanceValueTransformer>();
    case EquipmentDetailsQuantity::Duration:
        return std::make_shared<TimeIntervalValueTransformer>();
    case EquipmentDetailsQuantity::Weight:
        return std::make_shared<WeightValueTransformer>();
    case EquipmentDetailsQuantity::Count:
    case EquipmentDetailsQuantity::Plain:
        break;
    }
    return nullptr;
}

// Unit names come from the preferences, so they follow the user's unit settings. Duration, Count
// and Plain get an empty string, which leaves their unit label blank.
QString equipmentDetailsUnitName(EquipmentDetailsQuantity quantity, const AppPreferences& preferences)
{
    switch (quantity) {
    case EquipmentDetailsQuantity::Distance:
        return preferences.distanceUnitName();
    case EquipmentDetailsQuantity::Elevation:
        return preferences.smallDistanceUnitName();
    case EquipmentDetailsQuantity::Weight:
        return preferences.weightUnitName();
    case EquipmentDetailsQuantity::Duration:
    case EquipmentDetailsQuantity::Count:
    case EquipmentDetailsQuantity::Plain:
        break;
    }
    return {};
}

// The quantity of a number field's key, read from the rows above.
EquipmentDetailsQuantity equipmentDetailsQuantity(const QString& key)
{
    // Linear search over both keys of each row. For example, "initialAscent" matches the ascent
    // row and gives Elevation.
    for (const EquipmentDetailsNumberRow& row : kEquipmentDetailsUsageRows)
        if (key == QLatin1String(row.key) || key == QLatin1String(row.initialKey))
            return row.quantity;
    // Keys found in neither place, such as "price" and "rating", fall to Plain. "weight" is the
    // only key outside the rows with a unit.
    return key == u"weight" ? EquipmentDetailsQuantity::Weight : EquipmentDetailsQuantity::Plain;
}

// A frame given from the parent's top edge, in the parent's y-up coordinates.
QRectF equipmentDetailsFrame(const View& parent, double x, double top, double width, double height)
{
    // Flips a top-based position into the y-up frame. For example, in the 104-point top area, top
    // 12 and height 22 give y = 104 − 12 − 22 = 70.
    return QRectF(x, parent.bounds().height() - top - height, width, height);
}

// Builds a static, non-selectable, borderless 11-point label and adds it to the parent. The
// onColour variant is used for labels on the tinted top area.
TextField* equipmentDetailsLabel(View& parent, const QString& text, double x, double top, double width, bool onColour = false)
{
    TextField* label = onColour ? new QZLabelTextField : new TextField;
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setFont(Font::systemFont(11));
    label->setStringValue(text);
    // Moved down 3 points so that the 17-point label sits about centred on the 22-point field
    // beside it, since (22 − 17) / 2 = 2.5.
    label->setFrame(equipmentDetailsFrame(parent, x, top + 3, width, 17));
    parent.addSubview(label);
    return label;
}

// Places any control by its top edge, gives it the 12-point system font and adds it to the parent.
// It returns the pointer with its own type, so callers keep the subclass.
template <class Field>
Field* equipmentDetailsField(View& parent, Field* field, double x, double top, double width, double height = 22)
{
    field->setFrame(equipmentDetailsFrame(parent, x, top, width, height));
    field->setFont(Font::systemFont(12));
    parent.addSubview(field);
    return field;
}

// A checkbox with its localized title, laid out like the other fields.
Button* equipmentDetailsSwitch(View& parent, const QString& titleKey, double x, double top, double width)
{
    auto* button = equipmentDetailsField(parent, new Button(Button::Type::CheckBox), x, top, width);
    button->setTitle(localized(titleKey));
    return button;
}

// The lock alone decides whether a field takes input; shown-only fields stay so.
QVariantMap equipmentDetailsBindingOptions()
{
    // Shows the localized placeholder when the selected items differ, and lets such a mixed
    // selection be edited.
    return {
        {BindingOption::MultipleValuesPlaceholder, localized(QStringLiteral("UI:EquipmentDetails:Multiple Values"))},
        {BindingOption::AllowsEditingMultipleValuesSelection, true},
        {BindingOption::ConditionallySetsEditable, false},
    };
}

} // namespace

// All frames below are flipped against their parent's bounds. The root's frame must therefore be
// set first, to 104 + 8 + tab height + 264.
void EquipmentDetailsViewController::buildInterface(View& root)
{
    const double pageHeight = kEquipmentDetailsPageRows * kEquipmentDetailsRow + 12;
    root.setFrame(QRectF(0, 0, kEquipmentDetailsWidth, kEquipmentDetailsTopHeight + 8 + TabView::kTabHeight + pageHeight));

    m_basicContainer = new QZLabelTextFieldBackgroundView(equipmentDetailsFrame(root, 0, 0, kEquipmentDetailsWidth, kEquipmentDetailsTopHeight));
    // The width follows the root and the margin below is flexible, so the top area stays pinned to
    // the top edge when the root resizes.
    m_basicContainer->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    root.addSubview(m_basicContainer);
    View& top = *m_basicContainer;
    m_pictureView = new QZBorderedImageView(equipmentDetailsFrame(top, 10, 10, 84, 84));
    // Lets images be dropped on the picture view.
    m_pictureView->registerForImageDrops();
    top.addSubview(m_pictureView);
    const double comboX = 170;
    // 440 − 170 − 44 = 226, so the combos end at 396, which leaves room for the 28-point lock at
    // 404.
    const double comboWidth = kEquipmentDetailsWidth - comboX - 44;
    equipmentDetailsLabel(top, localized(QStringLiteral("UI:EquipmentDetails:Name")), 104, 12, 62, true);
    m_nameCombo = equipmentDetailsField(top, new QZFixedBindingComboBox, comboX, 12, comboWidth);
    equipmentDetailsLabel(top, localized(QStringLiteral("UI:EquipmentDetails:Brand")), 104, 42, 62, true);
    m_brandCombo = equipmentDetailsField(top, new QZFixedBindingComboBox, comboX, 42, comboWidth);
    equipmentDetailsLabel(top, localized(QStringLiteral("UI:EquipmentDetails:Store")), 104, 72, 62, true);
    m_storeCombo = equipmentDetailsField(top, new QZFixedBindingComboBox, comboX, 72, comboWidth);
    // Put in the top right corner at x = 440 − 36 = 404, level with the picture.
    m_lockButton = equipmentDetailsField(top, new QZLabelTextFieldBackgroundViewButton, kEquipmentDetailsWidth - 36, 10, 28);
    m_lockButton->setBordered(false);
    m_lockButton->setTarget(this);
    // Clicks reach toggleLock: by this action name.
    m_lockButton->setAction(QStringLiteral("toggleLock:"));

    // Starts 8 points below the top area and fills the rest of the root's height.
    m_tabView = new TabView(equipmentDetailsFrame(root, 0, kEquipmentDetailsTopHeight + 8, kEquipmentDetailsWidth,
                                           root.bounds().height() - kEquipmentDetailsTopHeight - 8));
    m_tabView->setTabViewType(TabView::Type::TopTabsBezelBorder);
    m_tabView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root.addSubview(m_tabView);
    auto* details = new View(QRectF(0, 0, kEquipmentDetailsWidth, pageHeight));
    m_tabView->addTabViewItem(
        std::make_unique<TabViewItem>(QStringLiteral("details"), localized(QStringLiteral("UI:EquipmentDetails:Tab:Details")), details));
    auto* usage = new View(QRectF(0, 0, kEquipmentDetailsWidth, pageHeight));
    m_tabView->addTabViewItem(
        std::make_unique<TabViewItem>(QStringLiteral("usage"), localized(QStringLiteral("UI:EquipmentDetails:Tab:Usage")), usage));
    // The pages are resized to the tab view's content area before any field is placed on them.
    // equipmentDetailsFrame flips against these bounds, so laying out earlier would measure from
    // the 264-point height instead.
    details->setFrame(m_tabView->contentRect());
    usage->setFrame(m_tabView->contentRect());
    // The details page is shown first.
    m_tabView->selectTabViewItemAtIndex(0);

    // 440 − 108 − 16 = 316, so full-width fields end 16 points from the right edge.
    const double fieldWidth = kEquipmentDetailsWidth - kEquipmentDetailsFieldX - 16;
    // One formatter instance is shared by every number field except the duration fields.
    const auto formatter = std::make_shared<QZNumberFieldFormatter>(2);
    // Each number field is recorded with input set to true and no unit label. Callers change these
    // afterwards through m_numberFields.back(), which works only because the entry just made is
    // the last one.
    const auto numberField = [&](View& page, const QString& key, double x, double rowTop, double width) {
        auto* field = equipmentDetailsField(page, new TextField, x, rowTop, width);
        // Durations come as text from their transformer.
        if (equipmentDetailsQuantity(key) != EquipmentDetailsQuantity::Duration)
            field->setFormatter(formatter);
        field->setAlignment(Qt::AlignRight);
        m_numberFields.push_back({key, field, nullptr, true});
        return field;
    };

    // Rows on the details page begin at tops 8, 36, 64, 92, 120, 148, 176 and 204.
    double rowTop = 8;
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Kind")), 12, rowTop, kEquipmentDetailsLabelWidth);
    m_kindCombo = equipmentDetailsField(*details, new QZFixedBindingComboBox, kEquipmentDetailsFieldX, rowTop, 150);
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Type")), 266, rowTop, 50);
    // Shown only. It is given text by its binding in bindFields, at 318 with width 106, so it ends
    // at 424.
    m_activityTypeLabel = equipmentDetailsLabel(*details, QString(), 318, rowTop, fieldWidth - 210);
    rowTop += kEquipmentDetailsRow;
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Purchased")), 12, rowTop, kEquipmentDetailsLabelWidth);
    auto* purchased = equipmentDetailsField(*details, new DatePicker, kEquipmentDetailsFieldX, rowTop, 150);
    purchased->setElements(DatePicker::YearMonthDay);
    // Kept with its model key, so bindFields binds the picker to "selection.purchasedOn".
    m_datePickers.emplace_back(QStringLiteral("purchasedOn"), purchased);
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Price")), 266, rowTop, 50);
    // Price has the Plain quantity, so it gets no transformer and no unit label.
    numberField(*details, QStringLiteral("price"), 318, rowTop, fieldWidth - 210);
    rowTop += kEquipmentDetailsRow;
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:In Use Since")), 12, rowTop, kEquipmentDetailsLabelWidth);
    auto* inUse = equipmentDetailsField(*details, new DatePicker, kEquipmentDetailsFieldX, rowTop, 150);
    inUse->setElements(DatePicker::YearMonthDay);
    m_datePickers.emplace_back(QStringLiteral("date"), inUse);
    rowTop += kEquipmentDetailsRow;
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Rating")), 12, rowTop, kEquipmentDetailsLabelWidth);
    // Rating is Plain as well and is shown as the raw number through the shared formatter.
    numberField(*details, QStringLiteral("rating"), kEquipmentDetailsFieldX, rowTop, 60);
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Weight")), 266, rowTop, 50);
    numberField(*details, QStringLiteral("weight"), 318, rowTop, 64);
    // Attaches the unit label to the weight entry, which is the entry just added. The label runs
    // from 386 to 422.
    m_numberFields.back().unitLabel = equipmentDetailsLabel(*details, QString(), 386, rowTop, 36);
    rowTop += kEquipmentDetailsRow;
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Tags")), 12, rowTop, kEquipmentDetailsLabelWidth);
    // Its values pass through EquipmentTokenListTransformer when bound.
    m_tagsField = equipmentDetailsField(*details, new TokenField, kEquipmentDetailsFieldX, rowTop, fieldWidth);
    rowTop += kEquipmentDetailsRow;
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Parts")), 12, rowTop, kEquipmentDetailsLabelWidth);
    // Narrowed by 40 points so that the menu button fits at 108 + 316 − 36 = 388, with 4 points
    // between them.
    m_partIdsField = equipmentDetailsField(*details, new TokenField, kEquipmentDetailsFieldX, rowTop, fieldWidth - 40);
    m_partsMenuButton = equipmentDetailsField(*details, new PopUpButton(QRectF(), true), kEquipmentDetailsFieldX + fieldWidth - 36, rowTop, 36);
    // The pop-up shows only its "+" title. The menu is kept so that bindFields can set its
    // delegate.
    m_partsMenuButton->addItemWithTitle(QStringLiteral("+"));
    m_partsMenu = m_partsMenuButton->menu();
    rowTop += kEquipmentDetailsRow;
    m_retiredSwitch = equipmentDetailsSwitch(*details, QStringLiteral("UI:EquipmentDetails:Retired"), kEquipmentDetailsFieldX, rowTop, 120);
    // Starts 124 points after the retired switch and takes the rest of the row, 192 points.
    m_autoAssignSwitch = equipmentDetailsSwitch(*details, QStringLiteral("UI:EquipmentDetails:Auto Assign"), kEquipmentDetailsFieldX + 124,
                                         rowTop, fieldWidth - 124);
    rowTop += kEquipmentDetailsRow;
    equipmentDetailsLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Notes")), 12, rowTop, kEquipmentDetailsLabelWidth);
    // At top 204 and 44 points tall, it ends at 248, within the 264-point page.
    m_notesField = equipmentDetailsField(*details, new TextField, kEquipmentDetailsFieldX, rowTop, fieldWidth, 44);

    // Usage: the totals (counted from the activities) beside the use before tracking.
    rowTop = 8;
    // 108 + 90 + 8 = 206, so the "before tracking" column begins 8 points after the totals.
    const double offsetX = kEquipmentDetailsFieldX + kEquipmentDetailsNumberWidth + 8;
    equipmentDetailsLabel(*usage, localized(QStringLiteral("UI:EquipmentDetails:Total")), kEquipmentDetailsFieldX, rowTop,
                          kEquipmentDetailsNumberWidth);
    equipmentDetailsLabel(*usage, localized(QStringLiteral("UI:EquipmentDetails:Before Tracking")), offsetX, rowTop, 120);
    // The header row is only 22 points, so the five rows start at 30 and step by 28 up to 142.
    rowTop += kEquipmentDetailsRow - 6;
    // Each row gets a label, a read-only total, an editable offset field and one unit label, which
    // serves both numbers.
    for (const EquipmentDetailsNumberRow& row : kEquipmentDetailsUsageRows) {
        equipmentDetailsLabel(*usage, localized(QString::fromLatin1(row.labelKey)), 12, rowTop, kEquipmentDetailsLabelWidth);
        TextField* total = numberField(*usage, QString::fromLatin1(row.key), kEquipmentDetailsFieldX, rowTop, kEquipmentDetailsNumberWidth);
        total->setEditable(false);
        total->setBezeled(false);
        total->setDrawsBackground(false);
        // Marks the total as not for input, so bindFields never ties its editability to the lock.
        m_numberFields.back().input = false;
        numberField(*usage, QString::fromLatin1(row.initialKey), offsetX, rowTop, kEquipmentDetailsNumberWidth);
        // The label is stored on the offset entry only. Since the total shares the row's quantity,
        // one label covers both numbers. It is placed at 206 + 90 + 6 = 302.
        m_numberFields.back().unitLabel =
            equipmentDetailsLabel(*usage, QString(), offsetX + kEquipmentDetailsNumberWidth + 6, rowTop, 50);
        rowTop += kEquipmentDetailsRow;
    }
    // Spans both columns, 2 × 90 + 8 = 188 points, from 108 to 296. It sits 6 points below the
    // last row, whose bottom is at 170.
    m_resetCountersButton =
        equipmentDetailsField(*usage, new Button, kEquipmentDetailsFieldX, rowTop + 6, 2 * kEquipmentDetailsNumberWidth + 8, 26);
    m_resetCountersButton->setTitle(localized(QStringLiteral("UI:EquipmentDetails:Recount")));
    m_resetCountersButton->setTarget(this);
    // Clicks reach resetCounters: by this action name.
    m_resetCountersButton->setAction(QStringLiteral("resetCounters:"));
}

// Linear search over the number fields of both pages. It returns the first match, or nullptr for a
// key that has no field.
TextField* EquipmentDetailsViewController::fieldForKey(const QString& key) const
{
    for (const NumberField& entry : m_numberFields)
        if (entry.key == key)
            return entry.field;
    return nullptr;
}

void EquipmentDetailsViewController::bindFields()
{
    // The same options are used for the text, switch, date and label bindings.
    const QVariantMap options = equipmentDetailsBindingOptions();
    const std::pair<TextField*, const char*> texts[] = {
        {m_nameCombo, "selection.name"}, {m_brandCombo, "selection.brand"}, {m_storeCombo, "selection.store"},
        {m_kindCombo, "selection.kind"}, {m_notesField, "selection.notes"},
    };
    for (const auto& [field, keyPath] : texts) {
        field->bind(BindingName::Value, m_itemsController, QString::fromLatin1(keyPath), options);
        // Editability follows the selection's editable flag, bound without options.
        field->bind(BindingName::Editable, m_itemsController, QStringLiteral("selection.editable"));
    }
    // A copy of the options with the transformer added, so that clearing every token stores none
    // instead of an empty list.
    QVariantMap tokenOptions = options;
    tokenOptions.insert(BindingOption::ValueTransformer,
                        QVariant::fromValue(std::static_pointer_cast<ValueTransformer>(std::make_shared<EquipmentTokenListTransformer>())));
    const std::pair<TokenField*, const char*> tokens[] = {{m_tagsField, "selection.tags"}, {m_partIdsField, "selection.partIds"}};
    for (const auto& [field, keyPath] : tokens) {
        // The delegate is set before the Value binding for both token fields.
        field->setDelegate(this);
        field->bind(BindingName::Value, m_itemsController, QString::fromLatin1(keyPath), tokenOptions);
        // Token fields, the parts button, switches and pickers follow the lock through Enabled
        // rather than Editable.
        field->bind(BindingName::Enabled, m_itemsController, QStringLiteral("selection.editable"));
    }
    m_partsMenu->setDelegate(this);
    m_partsMenuButton->bind(BindingName::Enabled, m_itemsController, QStringLiteral("selection.editable"));
    for (const auto& [button, key] : {std::pair{m_retiredSwitch, "selection.retired"}, std::pair{m_autoAssignSwitch, "selection.autoAssign"}}) {
        button->bind(BindingName::Value, m_itemsController, QString::fromLatin1(key), options);
        button->bind(BindingName::Enabled, m_itemsController, QStringLiteral("selection.editable"));
    }
    for (const auto& [key, picker] : m_datePickers) {
        // The key from buildInterface is prefixed here, giving for example "selection.date".
        picker->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.") + key, options);
        picker->bind(BindingName::Enabled, m_itemsController, QStringLiteral("selection.editable"));
    }
    // Only its value is bound, so it never becomes editable.
    m_activityTypeLabel->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.localizedActivityType"), options);
    // Only number fields marked for input are tied to the lock, while the totals keep the
    // read-only state set in buildInterface. The Value bindings of all number fields are made in
    // bindUnitFields.
    for (const NumberField& entry : m_numberFields)
        if (entry.input)
            entry.field->bind(BindingName::Editable, m_itemsController, QStringLiteral("selection.editable"));
    bindUnitFields();
}

// This can run again after bindFields, because the Value binding is removed before each new one,
// so a field never holds two. Each call also builds new transformers.
void EquipmentDetailsViewController::bindUnitFields()
{
    // Bound afresh so that the transformers convert in the current unit options.
    for (const NumberField& entry : m_numberFields) {
        entry.field->unbind(BindingName::Value);
        QVariantMap options = equipmentDetailsBindingOptions();
        // Count and Plain give no transformer, so no option is added. Price, rating and the
        // usage-count fields show their raw values.
        if (const auto transformer = equipmentDetailsTransformer(equipmentDetailsQuantity(entry.key)))
            options.insert(BindingOption::ValueTransformer, QVariant::fromValue(transformer));
        entry.field->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.") + entry.key, options);
    }
    // The unit labels are refreshed after rebinding, so the numbers and the labels use the same
    // unit names.
    updateUnitLabels();
}

void EquipmentDetailsViewController::updateUnitLabels()
{
    // Only the weight field and the five offset fields have a unit label.
    for (const NumberField& entry : m_numberFields)
        if (entry.unitLabel)
            entry.unitLabel->setStringValue(equipmentDetailsUnitName(equipmentDetailsQuantity(entry.key), *m_preferences));
}

// The named fields are checked for null, so this also works before buildInterface has created
// them. The lists of number fields and pickers are then empty.
void EquipmentDetailsViewController::unbindFields()
{
    for (TextField* field : {static_cast<TextField*>(m_nameCombo), static_cast<TextField*>(m_brandCombo),
                             static_cast<TextField*>(m_storeCombo), static_cast<TextField*>(m_kindCombo), m_notesField,
                             m_activityTypeLabel})
        if (field) {
            field->unbind(BindingName::Value);
            field->unbind(BindingName::Editable);
        }
    for (const NumberField& entry : m_numberFields) {
        entry.field->unbind(BindingName::Value);
        entry.field->unbind(BindingName::Editable);
    }
    // Token fields, switches and the parts button all derive from Control, so both of their
    // bindings are removed in one loop.
    for (Control* control : std::initializer_list<Control*>{m_tagsField, m_partIdsField, m_retiredSwitch, m_autoAssignSwitch,
                                                            m_partsMenuButton})
        if (control) {
            control->unbind(BindingName::Value);
            control->unbind(BindingName::Enabled);
        }
    for (const auto& [key, picker] : m_datePickers) {
        // Both bindings made in bindFields are removed for each picker.
        picker->unbind(BindingName::Value);
        picker->unbind(BindingName::Enabled);
    }
}

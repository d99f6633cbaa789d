// The form of the equipment details editor ("EquipmentDetailsView"), laid out in code: the
// tinted top area with the picture, name, brand, store and lock, then two pages: the
// descriptive fields with tags and parts, and the usage counters with their offsets.

#include "src/windows/EquipmentDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/QZNumberFormatter.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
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

constexpr double kEquipmentDetailsWidth = 440.0;
constexpr double kEquipmentTopHeight = 104.0;
constexpr double kEquipmentRow = 28.0;
constexpr double kEquipmentPageRows = 9;
constexpr double kEquipmentLabelWidth = 92.0;
constexpr double kEquipmentFieldX = 108.0;
constexpr double kEquipmentNumberWidth = 90.0;

enum class EquipmentQuantity { Count, Distance, Elevation, Duration, Weight, Plain };

// A number field of the form: the item key and the key of its offset (empty for none).
struct EquipmentNumberRow {
    const char* key;
    const char* initialKey;
    const char* labelKey;
    EquipmentQuantity quantity;
};

const EquipmentNumberRow kEquipmentUsageRows[] = {
    {"distance", "initialDistance", "UI:EquipmentDetails:Distance", EquipmentQuantity::Distance},
    {"duration", "initialDuration", "UI:EquipmentDetails:Duration", EquipmentQuantity::Duration},
    {"usageCount", "initialUsageCount", "UI:EquipmentDetails:Uses", EquipmentQuantity::Count},
    {"ascent", "initialAscent", "UI:EquipmentDetails:Ascent", EquipmentQuantity::Elevation},
    {"descent", "initialDescent", "UI:EquipmentDetails:Descent", EquipmentQuantity::Elevation},
};

// Numbers with up to two fraction digits; an emptied field removes the value.
class EquipmentDetailsNumberFormatter : public Formatter {
public:
    explicit EquipmentDetailsNumberFormatter(int fractionDigits)
    {
        m_number.setNumberStyle(QZNumberFormatter::NumberStyle::Decimal);
        m_number.setMaximumFractionDigits(fractionDigits);
    }
    QString stringForObjectValue(const QVariant& value) const override { return m_number.stringForObjectValue(value); }
    bool getObjectValue(QVariant& value, const QString& string, QString* error) const override
    {
        return m_number.getObjectValue(&value, string, error);
    }

private:
    QZNumberFormatter m_number;
};

// Token lists without tokens are stored as none: items without tags or parts have none.
class EquipmentTokenListTransformer : public ValueTransformer {
public:
    bool allowsReverseTransformation() const override { return true; }
    QVariant reverseTransformedValue(const QVariant& value) const override
    {
        return value.toList().isEmpty() ? QVariant() : value;
    }
};

std::shared_ptr<ValueTransformer> transformerFor(EquipmentQuantity quantity)
{
    switch (quantity) {
    case EquipmentQuantity::Distance:
        return std::make_shared<DistanceValueTransformer>();
    case EquipmentQuantity::Elevation:
        return std::make_shared<SmallDistanceValueTransformer>();
    case EquipmentQuantity::Duration:
        return std::make_shared<TimeIntervalValueTransformer>();
    case EquipmentQuantity::Weight:
        return std::make_shared<WeightValueTransformer>();
    case EquipmentQuantity::Count:
    case EquipmentQuantity::Plain:
        break;
    }
    return nullptr;
}

QString unitNameFor(EquipmentQuantity quantity, const AppPreferences& preferences)
{
    switch (quantity) {
    case EquipmentQuantity::Distance:
        return preferences.distanceUnitName();
    case EquipmentQuantity::Elevation:
        return preferences.smallDistanceUnitName();
    case EquipmentQuantity::Weight:
        return preferences.weightUnitName();
    case EquipmentQuantity::Duration:
    case EquipmentQuantity::Count:
    case EquipmentQuantity::Plain:
        break;
    }
    return {};
}

// The quantity of a number field's key, read from the rows above.
EquipmentQuantity quantityForKey(const QString& key)
{
    for (const EquipmentNumberRow& row : kEquipmentUsageRows)
        if (key == QLatin1String(row.key) || key == QLatin1String(row.initialKey))
            return row.quantity;
    return key == u"weight" ? EquipmentQuantity::Weight : EquipmentQuantity::Plain;
}

// A frame given from the parent's top edge, in the parent's y-up coordinates.
QRectF equipmentFrame(const View& parent, double x, double top, double width, double height)
{
    return QRectF(x, parent.bounds().height() - top - height, width, height);
}

TextField* equipmentLabel(View& parent, const QString& text, double x, double top, double width, bool onColour = false)
{
    TextField* label = onColour ? new QZLabelTextField : new TextField;
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setFont(Font::systemFont(11));
    label->setStringValue(text);
    label->setFrame(equipmentFrame(parent, x, top + 3, width, 17));
    parent.addSubview(label);
    return label;
}

template <class Field>
Field* equipmentField(View& parent, Field* field, double x, double top, double width, double height = 22)
{
    field->setFrame(equipmentFrame(parent, x, top, width, height));
    field->setFont(Font::systemFont(12));
    parent.addSubview(field);
    return field;
}

Button* equipmentSwitch(View& parent, const QString& titleKey, double x, double top, double width)
{
    auto* button = equipmentField(parent, new Button(Button::Type::CheckBox), x, top, width);
    button->setTitle(localized(titleKey));
    return button;
}

QVariantMap editingOptions()
{
    return {
        {BindingOption::MultipleValuesPlaceholder, localized(QStringLiteral("UI:EquipmentDetails:Multiple Values"))},
        {BindingOption::AllowsEditingMultipleValuesSelection, true},
    };
}

} // namespace

void EquipmentDetailsViewController::buildInterface(View& root)
{
    const double pageHeight = kEquipmentPageRows * kEquipmentRow + 12;
    root.setFrame(QRectF(0, 0, kEquipmentDetailsWidth, kEquipmentTopHeight + 8 + TabView::kTabHeight + pageHeight));

    m_basicContainer = new QZLabelTextFieldBackgroundView(equipmentFrame(root, 0, 0, kEquipmentDetailsWidth, kEquipmentTopHeight));
    m_basicContainer->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    root.addSubview(m_basicContainer);
    View& top = *m_basicContainer;
    m_pictureView = new QZBorderedImageView(equipmentFrame(top, 10, 10, 84, 84));
    m_pictureView->registerForImageDrops();
    top.addSubview(m_pictureView);
    const double comboX = 170;
    const double comboWidth = kEquipmentDetailsWidth - comboX - 44;
    equipmentLabel(top, localized(QStringLiteral("UI:EquipmentDetails:Name")), 104, 12, 62, true);
    m_nameCombo = equipmentField(top, new QZFixedBindingComboBox, comboX, 12, comboWidth);
    equipmentLabel(top, localized(QStringLiteral("UI:EquipmentDetails:Brand")), 104, 42, 62, true);
    m_brandCombo = equipmentField(top, new QZFixedBindingComboBox, comboX, 42, comboWidth);
    equipmentLabel(top, localized(QStringLiteral("UI:EquipmentDetails:Store")), 104, 72, 62, true);
    m_storeCombo = equipmentField(top, new QZFixedBindingComboBox, comboX, 72, comboWidth);
    m_lockButton = equipmentField(top, new QZLabelTextFieldBackgroundViewButton, kEquipmentDetailsWidth - 36, 10, 28);
    m_lockButton->setBordered(false);
    m_lockButton->setTarget(this);
    m_lockButton->setAction(QStringLiteral("toggleLock:"));

    m_tabView = new TabView(equipmentFrame(root, 0, kEquipmentTopHeight + 8, kEquipmentDetailsWidth,
                                           root.bounds().height() - kEquipmentTopHeight - 8));
    m_tabView->setTabViewType(TabView::Type::TopTabsBezelBorder);
    m_tabView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root.addSubview(m_tabView);
    auto* details = new View(QRectF(0, 0, kEquipmentDetailsWidth, pageHeight));
    m_tabView->addTabViewItem(
        std::make_unique<TabViewItem>(QStringLiteral("details"), localized(QStringLiteral("UI:EquipmentDetails:Tab:Details")), details));
    auto* usage = new View(QRectF(0, 0, kEquipmentDetailsWidth, pageHeight));
    m_tabView->addTabViewItem(
        std::make_unique<TabViewItem>(QStringLiteral("usage"), localized(QStringLiteral("UI:EquipmentDetails:Tab:Usage")), usage));
    details->setFrame(m_tabView->contentRect());
    usage->setFrame(m_tabView->contentRect());
    m_tabView->selectTabViewItemAtIndex(0);

    const double fieldWidth = kEquipmentDetailsWidth - kEquipmentFieldX - 16;
    const auto formatter = std::make_shared<EquipmentDetailsNumberFormatter>(2);
    const auto numberField = [&](View& page, const QString& key, double x, double rowTop, double width) {
        auto* field = equipmentField(page, new TextField, x, rowTop, width);
        // Durations come as text from their transformer.
        if (quantityForKey(key) != EquipmentQuantity::Duration)
            field->setFormatter(formatter);
        field->setAlignment(Qt::AlignRight);
        m_numberFields.push_back({key, field, nullptr});
        return field;
    };

    double rowTop = 8;
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Kind")), 12, rowTop, kEquipmentLabelWidth);
    m_kindCombo = equipmentField(*details, new QZFixedBindingComboBox, kEquipmentFieldX, rowTop, 150);
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Type")), 266, rowTop, 50);
    m_activityTypeLabel = equipmentLabel(*details, QString(), 318, rowTop, fieldWidth - 210);
    rowTop += kEquipmentRow;
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Purchased")), 12, rowTop, kEquipmentLabelWidth);
    auto* purchased = equipmentField(*details, new DatePicker, kEquipmentFieldX, rowTop, 150);
    purchased->setElements(DatePicker::YearMonthDay);
    m_datePickers.emplace_back(QStringLiteral("purchasedOn"), purchased);
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Price")), 266, rowTop, 50);
    numberField(*details, QStringLiteral("price"), 318, rowTop, fieldWidth - 210);
    rowTop += kEquipmentRow;
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:In Use Since")), 12, rowTop, kEquipmentLabelWidth);
    auto* inUse = equipmentField(*details, new DatePicker, kEquipmentFieldX, rowTop, 150);
    inUse->setElements(DatePicker::YearMonthDay);
    m_datePickers.emplace_back(QStringLiteral("date"), inUse);
    rowTop += kEquipmentRow;
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Rating")), 12, rowTop, kEquipmentLabelWidth);
    numberField(*details, QStringLiteral("rating"), kEquipmentFieldX, rowTop, 60);
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Weight")), 266, rowTop, 50);
    numberField(*details, QStringLiteral("weight"), 318, rowTop, 64);
    m_numberFields.back().unitLabel = equipmentLabel(*details, QString(), 386, rowTop, 36);
    rowTop += kEquipmentRow;
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Tags")), 12, rowTop, kEquipmentLabelWidth);
    m_tagsField = equipmentField(*details, new TokenField, kEquipmentFieldX, rowTop, fieldWidth);
    rowTop += kEquipmentRow;
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Parts")), 12, rowTop, kEquipmentLabelWidth);
    m_partIdsField = equipmentField(*details, new TokenField, kEquipmentFieldX, rowTop, fieldWidth - 40);
    m_partsMenuButton = equipmentField(*details, new PopUpButton(QRectF(), true), kEquipmentFieldX + fieldWidth - 36, rowTop, 36);
    m_partsMenuButton->addItemWithTitle(QStringLiteral("+"));
    m_partsMenu = m_partsMenuButton->menu();
    rowTop += kEquipmentRow;
    m_retiredSwitch = equipmentSwitch(*details, QStringLiteral("UI:EquipmentDetails:Retired"), kEquipmentFieldX, rowTop, 120);
    m_autoAssignSwitch = equipmentSwitch(*details, QStringLiteral("UI:EquipmentDetails:Auto Assign"), kEquipmentFieldX + 124,
                                         rowTop, fieldWidth - 124);
    rowTop += kEquipmentRow;
    equipmentLabel(*details, localized(QStringLiteral("UI:EquipmentDetails:Notes")), 12, rowTop, kEquipmentLabelWidth);
    m_notesField = equipmentField(*details, new TextField, kEquipmentFieldX, rowTop, fieldWidth, 44);

    // Usage: the totals (counted from the activities) beside the use before tracking.
    rowTop = 8;
    equipmentLabel(*usage, localized(QStringLiteral("UI:EquipmentDetails:Total")), kEquipmentFieldX, rowTop, kEquipmentNumberWidth);
    equipmentLabel(*usage, localized(QStringLiteral("UI:EquipmentDetails:Before Tracking")), kEquipmentFieldX + kEquipmentNumberWidth + 8,
                   rowTop, 120);
    rowTop += kEquipmentRow - 6;
    for (const EquipmentNumberRow& row : kEquipmentUsageRows) {
        equipmentLabel(*usage, localized(QString::fromLatin1(row.labelKey)), 12, rowTop, kEquipmentLabelWidth);
        TextField* total = numberField(*usage, QString::fromLatin1(row.key), kEquipmentFieldX, rowTop, kEquipmentNumberWidth);
        total->setEditable(false);
        total->setBezeled(false);
        total->setDrawsBackground(false);
        numberField(*usage, QString::fromLatin1(row.initialKey), kEquipmentFieldX + kEquipmentNumberWidth + 8, rowTop,
                    kEquipmentNumberWidth);
        m_numberFields.back().unitLabel =
            equipmentLabel(*usage, QString(), kEquipmentFieldX + 2 * kEquipmentNumberWidth + 14, rowTop, 50);
        rowTop += kEquipmentRow;
    }
    m_resetCountersButton = equipmentField(*usage, new Button, kEquipmentFieldX, rowTop + 6, 2 * kEquipmentNumberWidth + 8, 26);
    m_resetCountersButton->setTitle(localized(QStringLiteral("UI:EquipmentDetails:Recount")));
    m_resetCountersButton->setTarget(this);
    m_resetCountersButton->setAction(QStringLiteral("resetCounters:"));
}

TextField* EquipmentDetailsViewController::fieldForKey(const QString& key) const
{
    for (const NumberField& entry : m_numberFields)
        if (entry.key == key)
            return entry.field;
    return nullptr;
}

void EquipmentDetailsViewController::bindFields()
{
    const QVariantMap options = editingOptions();
    const std::pair<TextField*, const char*> texts[] = {
        {m_nameCombo, "selection.name"}, {m_brandCombo, "selection.brand"}, {m_storeCombo, "selection.store"},
        {m_kindCombo, "selection.kind"}, {m_notesField, "selection.notes"},
    };
    for (const auto& [field, keyPath] : texts) {
        field->bind(BindingName::Value, m_itemsController, QString::fromLatin1(keyPath), options);
        field->bind(BindingName::Editable, m_itemsController, QStringLiteral("selection.editable"));
    }
    QVariantMap tokenOptions = options;
    tokenOptions.insert(BindingOption::ValueTransformer,
                        QVariant::fromValue(std::static_pointer_cast<ValueTransformer>(std::make_shared<EquipmentTokenListTransformer>())));
    const std::pair<TokenField*, const char*> tokens[] = {{m_tagsField, "selection.tags"}, {m_partIdsField, "selection.partIds"}};
    for (const auto& [field, keyPath] : tokens) {
        field->setDelegate(this);
        field->bind(BindingName::Value, m_itemsController, QString::fromLatin1(keyPath), tokenOptions);
        field->bind(BindingName::Enabled, m_itemsController, QStringLiteral("selection.editable"));
    }
    m_partsMenu->setDelegate(this);
    m_partsMenuButton->bind(BindingName::Enabled, m_itemsController, QStringLiteral("selection.editable"));
    for (const auto& [button, key] : {std::pair{m_retiredSwitch, "selection.retired"}, std::pair{m_autoAssignSwitch, "selection.autoAssign"}}) {
        button->bind(BindingName::Value, m_itemsController, QString::fromLatin1(key), options);
        button->bind(BindingName::Enabled, m_itemsController, QStringLiteral("selection.editable"));
    }
    for (const auto& [key, picker] : m_datePickers) {
        picker->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.") + key, options);
        picker->bind(BindingName::Enabled, m_itemsController, QStringLiteral("selection.editable"));
    }
    m_activityTypeLabel->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.localizedActivityType"), options);
    bindUnitFields();
}

void EquipmentDetailsViewController::bindUnitFields()
{
    // Bound afresh so that the transformers convert in the current unit options.
    for (const NumberField& entry : m_numberFields) {
        entry.field->unbind(BindingName::Value);
        QVariantMap options = editingOptions();
        if (const auto transformer = transformerFor(quantityForKey(entry.key)))
            options.insert(BindingOption::ValueTransformer, QVariant::fromValue(transformer));
        entry.field->bind(BindingName::Value, m_itemsController, QStringLiteral("selection.") + entry.key, options);
        if (entry.field->isEditable())
            entry.field->bind(BindingName::Editable, m_itemsController, QStringLiteral("selection.editable"));
    }
    updateUnitLabels();
}

void EquipmentDetailsViewController::updateUnitLabels()
{
    for (const NumberField& entry : m_numberFields)
        if (entry.unitLabel)
            entry.unitLabel->setStringValue(unitNameFor(quantityForKey(entry.key), *m_preferences));
}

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
    for (Control* control : std::initializer_list<Control*>{m_tagsField, m_partIdsField, m_retiredSwitch, m_autoAssignSwitch,
                                                            m_partsMenuButton})
        if (control) {
            control->unbind(BindingName::Value);
            control->unbind(BindingName::Enabled);
        }
    for (const auto& [key, picker] : m_datePickers) {
        picker->unbind(BindingName::Value);
        picker->unbind(BindingName::Enabled);
    }
}

// The interface "EquipmentOutline", laid out in code: the list with its columns bound to the
// tree controller's nodes.

#include "src/windows/EquipmentOutlineViewController.h"

#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/controls/QZOutlineViewColumn.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/ValueCellFormatters.h"

using namespace platform;

namespace {

// Each format chooses a column's value transformer, formatter and alignment.
enum class EquipmentCellFormat { Text, Duration, Distance, SmallDistance, Count, Date, Flag, Decimal2 };

// One column of the outline. Its title is used only as the suffix of the localization key
// "UI:Equipment:Outline:<title>".
struct EquipmentColumnLayout {
    const char* identifier;
    const char* keyPath; // also the sort key
    const char* title;   // the key's last part; its text may add "/" and the header menu's title
    double width;
    EquipmentCellFormat format;
};

// Whole or two-digit numbers, a tick for a set flag; texts (placeholders) as they are.
class EquipmentNumberFormatter : public Formatter {
public:
    explicit EquipmentNumberFormatter(EquipmentCellFormat format) : m_format(format) {}
    QString stringForObjectValue(const QVariant& value) const override
    {
        // A flag shows a tick or nothing, whatever the value's type.
        if (m_format == EquipmentCellFormat::Flag)
            return value.toBool() ? QStringLiteral("✓") : QString();
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            // Numbers get two decimals for Decimal2 and none otherwise, so 12.3 shows as "12.30"
            // or "12".
            return QString::number(value.toDouble(), 'f', m_format == EquipmentCellFormat::Decimal2 ? 2 : 0);
        default: return value.toString();
        }
    }
    // Display only: parsing always fails, and the columns are not editable.
    bool getObjectValue(QVariant&, const QString&, QString*) const override { return false; }

private:
    EquipmentCellFormat m_format;
};

constexpr Qt::Alignment kEquipmentLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kEquipmentRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kEquipmentCenter = Qt::AlignHCenter | Qt::AlignVCenter;

// Every column, in the order they stand when all show.
const EquipmentColumnLayout kEquipmentColumns[] = {
    {"name", "name", "Name", 180, EquipmentCellFormat::Text},
    {"brand", "brand", "Brand", 120, EquipmentCellFormat::Text},
    {"kind", "kind", "Kind", 100, EquipmentCellFormat::Text},
    {"activityType", "localizedActivityType", "Activity Type", 100, EquipmentCellFormat::Text},
    {"duration", "duration", "Duration", 80, EquipmentCellFormat::Duration},
    {"distance", "distance", "Distance", 80, EquipmentCellFormat::Distance},
    {"usageCount", "usageCount", "Usage Count", 60, EquipmentCellFormat::Count},
    {"ascent", "ascent", "Ascent", 70, EquipmentCellFormat::SmallDistance},
    {"descent", "descent", "Descent", 70, EquipmentCellFormat::SmallDistance},
    {"date", "date", "In Use Since", 110, EquipmentCellFormat::Date},
    {"purchasedOn", "purchasedOn", "Purchased", 110, EquipmentCellFormat::Date},
    {"store", "store", "Store", 100, EquipmentCellFormat::Text},
    {"price", "price", "Price", 70, EquipmentCellFormat::Decimal2},
    {"retired", "retired", "Retired", 60, EquipmentCellFormat::Flag},
    {"rating", "rating", "Rating", 50, EquipmentCellFormat::Count},
    {"tagList", "tagList", "Tags", 140, EquipmentCellFormat::Text},
    {"notes", "plainNotes", "Notes", 180, EquipmentCellFormat::Text},
};

// Duration and the two distance kinds are converted for display before formatting. Other formats
// get no transformer and no binding option.
std::shared_ptr<ValueTransformer> transformerForFormat(EquipmentCellFormat format)
{
    switch (format) {
    case EquipmentCellFormat::Duration: return std::make_shared<TimeIntervalValueTransformer>();
    case EquipmentCellFormat::Distance: return std::make_shared<DistanceValueTransformer>();
    case EquipmentCellFormat::SmallDistance: return std::make_shared<SmallDistanceValueTransformer>();
    default: return nullptr;
    }
}

std::shared_ptr<Formatter> formatterForFormat(EquipmentCellFormat format)
{
    switch (format) {
    case EquipmentCellFormat::Date: return std::make_shared<DateCellFormatter>(DateFormatter::DateStyle::Medium);
    case EquipmentCellFormat::Distance:
    // Distance falls through to the two-decimal formatter, while small distances, counts and flags
    // keep their own format.
    case EquipmentCellFormat::Decimal2: return std::make_shared<EquipmentNumberFormatter>(EquipmentCellFormat::Decimal2);
    case EquipmentCellFormat::SmallDistance:
    case EquipmentCellFormat::Count:
    case EquipmentCellFormat::Flag: return std::make_shared<EquipmentNumberFormatter>(format);
    default: return nullptr;
    }
}

Qt::Alignment alignmentForFormat(EquipmentCellFormat format)
{
    // Text and dates align left, flags are centred, and every numeric format aligns right.
    switch (format) {
    case EquipmentCellFormat::Text:
    case EquipmentCellFormat::Date: return kEquipmentLeft;
    case EquipmentCellFormat::Flag: return kEquipmentCenter;
    default: return kEquipmentRight;
    }
}

} // namespace

// Builds the view tree in code and wires the columns to the owner's tree controller. It fills the
// owner's m_outlineView before setting the root as the owner's view.
struct EquipmentOutlineInterface {
    static void load(EquipmentOutlineViewController& owner)
    {
        auto* root = new View(QRectF(0, 0, 800, 400));
        root->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        auto* outline = new QZOutlineView(root->bounds());
        outline->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        outline->setAllowsMultipleSelection(true);
        outline->setUsesAlternatingRowBackgroundColors(true);
        outline->setRowHeight(20);
        // No indentation, since the tree presents one flat level.
        outline->setIndentationPerLevel(0);

        for (const EquipmentColumnLayout& layout : kEquipmentColumns) {
            const QString identifier = QString::fromUtf8(layout.identifier);
            const QString keyPath = QString::fromUtf8(layout.keyPath);
            auto column = std::make_unique<QZOutlineViewColumn>(identifier);
            column->setTitle(localized(QStringLiteral("UI:Equipment:Outline:") + QString::fromUtf8(layout.title)));
            column->setMinWidth(30);
            column->setWidth(layout.width);
            column->setEditable(false);
            // The name column gets the badge cell that willDisplayCellForItem decorates. It is
            // swapped in before the alignment and formatter below so that they apply to the new
            // cell.
            if (identifier == QStringLiteral("name"))
                column->setDataCell(std::make_unique<QZImageBadgeTextCell>());
            column->dataCell().setAlignment(alignmentForFormat(layout.format));
            if (auto formatter = formatterForFormat(layout.format))
                column->dataCell().setFormatter(std::move(formatter));
            // Header clicks sort by the model key path, e.g. "plainNotes" for the Notes column.
            column->setSortDescriptorPrototype(std::make_shared<SortDescriptor>(keyPath, true));
            QVariantMap options;
            if (auto transformer = transformerForFormat(layout.format))
                options.insert(BindingOption::ValueTransformer, QVariant::fromValue(transformer));
            // Each column shows "arrangedObjects.<keyPath>" of the tree, e.g.
            // "arrangedObjects.distance" through the distance transformer.
            column->bind(BindingName::Value, owner.m_treeController, QStringLiteral("arrangedObjects.") + keyPath, options);
            outline->addTableColumn(std::move(column));
        }
        // The name column carries the outline's disclosure area.
        outline->setOutlineTableColumn(outline->tableColumnWithIdentifier(QStringLiteral("name")));
        root->addSubview(outline);
        owner.m_outlineView = outline;
        owner.setView(root);
    }
};

void EquipmentOutlineViewController::loadView()
{
    // The interface must exist before awakeFromNib, which returns at once while m_outlineView is
    // still null.
    EquipmentOutlineInterface::load(*this);
    QZVisualEffectViewController::loadView();
    awakeFromNib();
}

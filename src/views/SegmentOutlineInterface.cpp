// The interface "SegmentOutline", laid out in code: the outline with its columns bound to the
// tree controller, the activities controller and the tree controller.

#include "src/views/SegmentOutlineViewController.h"

#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/controls/QZOutlineViewColumn.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Formatter.h"

using namespace platform;

namespace {

// A match row's date and time in the medium styles; a segment row's name as it is.
class SegmentNameOrDateFormatter : public Formatter {
public:
    // Both styles are medium, so a match row shows its date together with its time of day; the one
    // date formatter is kept as a member and used for every row the column draws.
    SegmentNameOrDateFormatter()
    {
        m_formatter.setDateStyle(DateFormatter::DateStyle::Medium);
        m_formatter.setTimeStyle(DateFormatter::DateStyle::Medium);
    }
    QString stringForObjectValue(const QVariant& value) const override
    {
        // Only values of the Date meta type are formatted as dates; anything else, such as a
        // segment's name or the empty-string null placeholder, goes through toString unchanged.
        if (value.userType() == qMetaTypeId<Date>())
            return m_formatter.stringFromDate(value.value<Date>());
        return value.toString();
    }
    // Parsing text back always fails; the columns are made non-editable in load, so no text ever
    // needs turning back into a value.
    bool getObjectValue(QVariant&, const QString&, QString*) const override { return false; }

private:
    DateFormatter m_formatter;
};

// Gradients are fractions; the column shows percent.
class SegmentGradientFormatter : public Formatter {
public:
    QString stringForObjectValue(const QVariant& value) const override
    {
        bool ok = false;
        const double fraction = value.toDouble(&ok);
        // Example: 0.034 gives "3.4 %". A value that doesn't convert to a number, such as the
        // empty-string null placeholder, gives an empty string, so the cell stays blank.
        return ok && value.isValid() ? QString::number(fraction * 100.0, 'f', 1) + QStringLiteral(" %") : QString();
    }
    bool getObjectValue(QVariant&, const QString&, QString*) const override { return false; }
};

// Numbers with a fixed number of fraction digits; texts (placeholders) as they are.
class SegmentDecimalFormatter : public Formatter {
public:
    explicit SegmentDecimalFormatter(int digits) : m_digits(digits) {}
    QString stringForObjectValue(const QVariant& value) const override
    {
        // Only these numeric types are rounded; text reaches the default branch and shows as it
        // is. Example with 2 digits: 12.3456 gives "12.35".
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong: return QString::number(value.toDouble(), 'f', m_digits);
        default: return value.toString();
        }
    }
    bool getObjectValue(QVariant&, const QString&, QString*) const override { return false; }

private:
    int m_digits;
};

// Chooses which value transformer, if any, segmentColumnTransformer puts on the column's binding;
// Gradient instead chooses the percent formatter in load, and Plain gets neither.
enum class SegmentColumnValue { Plain, TimeInterval, Distance, SmallDistance, Speed, Gradient };

struct SegmentColumnLayout {
    const char* identifier;
    const char* title; // header title, then "/" and the header menu's title when they differ
    double width;
    Qt::Alignment alignment;
    SegmentColumnValue value = SegmentColumnValue::Plain;
    int fractionDigits = -1; // numbers shown with this many digits; -1: as they come
};

constexpr Qt::Alignment kSegmentLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kSegmentRight = Qt::AlignRight | Qt::AlignVCenter;

// load adds the columns in this order, so it is the initial left-to-right order. Each identifier
// is both the key appended to "arrangedObjects." in the value binding and the key of the column's
// sort descriptor.
const SegmentColumnLayout kSegmentColumns[] = {
    {"nameOrDate", "Segment/Date", 220, kSegmentLeft},
    {"rank", "Rank", 44, kSegmentRight},
    {"timeOfDayString", "Time", 60, kSegmentRight},
    {"duration", "Duration", 70, kSegmentRight, SegmentColumnValue::TimeInterval},
    {"distance", "Distance", 76, kSegmentRight, SegmentColumnValue::Distance, 2},
    {"averageSpeed", "Ø Speed/Average Speed", 76, kSegmentRight, SegmentColumnValue::Speed, 1},
    {"averagePace", "Ø Pace/Average Pace", 64, kSegmentRight, SegmentColumnValue::TimeInterval},
    {"averageHeartrate", "Ø HR/Average Heart Rate", 50, kSegmentRight, SegmentColumnValue::Plain, 0},
    {"averageCadence", "Ø Cad./Average Cadence", 50, kSegmentRight, SegmentColumnValue::Plain, 0},
    {"averagePower", "Ø Power/Average Power", 60, kSegmentRight, SegmentColumnValue::Plain, 0},
    {"effectivePower", "Eff. Power/Effective Power", 60, kSegmentRight, SegmentColumnValue::Plain, 0},
    {"ascent", "Ascent", 60, kSegmentRight, SegmentColumnValue::SmallDistance, 0},
    {"descent", "Descent", 60, kSegmentRight, SegmentColumnValue::SmallDistance, 0},
    {"gradientAverage", "Gradient/Average Gradient", 60, kSegmentRight, SegmentColumnValue::Gradient},
    {"categoryDescription", "Category", 80, kSegmentLeft},
    {"rating", "Rating", 50, kSegmentRight, SegmentColumnValue::Plain, 0},
    {"stravaId", "Strava ID", 90, kSegmentRight},
};

// Plain and Gradient get null, and then no transformer option is set, so the bound value reaches
// the cell's formatter untransformed. Each call makes a new transformer, so no two columns share
// one.
std::shared_ptr<ValueTransformer> segmentColumnTransformer(SegmentColumnValue value)
{
    switch (value) {
    case SegmentColumnValue::TimeInterval: return std::make_shared<TimeIntervalValueTransformer>();
    case SegmentColumnValue::Distance: return std::make_shared<DistanceValueTransformer>();
    case SegmentColumnValue::SmallDistance: return std::make_shared<SmallDistanceValueTransformer>();
    case SegmentColumnValue::Speed: return std::make_shared<SpeedValueTransformer>();
    default: return nullptr;
    }
}

} // namespace

// A friend of the controller, so it can set its private members. load must run before
// awakeFromNib, which returns early while either controller is still null.
struct SegmentOutlineInterface {
    static void load(SegmentOutlineViewController& owner)
    {
        // The controllers are created here, while the view loads, rather than in the constructor,
        // so they are null until loadView has run.
        owner.m_activitiesController = std::make_shared<QZArrayController>();
        owner.m_treeController = std::make_shared<TreeController>();
        // The tree controller finds children under "items", the same list rebuildTree walks. With
        // avoidsEmptySelection off, the selection may stay empty.
        owner.m_treeController->setChildrenKeyPath(QStringLiteral("items"));
        owner.m_treeController->setAvoidsEmptySelection(false);
        auto* root = new View(QRectF(0, 0, 800, 400));
        root->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        auto* outline = new QZOutlineView(root->bounds());
        outline->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        outline->setAllowsMultipleSelection(true);
        outline->setUsesAlternatingRowBackgroundColors(true);
        outline->setRowHeight(18);
        // Each layout entry becomes one column. The formatter choices are exclusive: nameOrDate
        // gets the badge cell with the name-or-date formatter, a Gradient column gets the percent
        // formatter, and otherwise the decimal formatter is used only when fractionDigits is 0 or
        // more. Example: "distance" gets the distance transformer plus 2 fraction digits.
        for (const SegmentColumnLayout& layout : kSegmentColumns) {
            const QString identifier = QString::fromUtf8(layout.identifier);
            auto column = std::make_unique<QZOutlineViewColumn>(identifier);
            column->setTitle(localized(QString::fromUtf8(layout.title)));
            column->setMinWidth(30);
            column->setWidth(layout.width);
            column->setEditable(false);
            // Clicking a header sorts by the column's own identifier, ascending first;
            // sortDescriptorsDidChange then keeps only the first descriptor.
            column->setSortDescriptorPrototype(std::make_shared<SortDescriptor>(identifier, true));
            if (identifier == QStringLiteral("nameOrDate")) {
                auto cell = std::make_unique<QZImageBadgeTextCell>();
                cell->setFormatter(std::make_shared<SegmentNameOrDateFormatter>());
                column->setDataCell(std::move(cell));
            } else if (layout.value == SegmentColumnValue::Gradient) {
                column->dataCell().setFormatter(std::make_shared<SegmentGradientFormatter>());
            } else if (layout.fractionDigits >= 0) {
                column->dataCell().setFormatter(std::make_shared<SegmentDecimalFormatter>(layout.fractionDigits));
            }
            column->dataCell().setAlignment(layout.alignment);
            // A row whose node has no value for the key shows an empty string, which every
            // formatter above passes through or blanks.
            QVariantMap options{{BindingOption::NullPlaceholder, QString()}};
            if (auto transformer = segmentColumnTransformer(layout.value))
                options.insert(BindingOption::ValueTransformer, QVariant::fromValue(transformer));
            // Each row shows its node's value for the column's identifier, so a segment row, an
            // activity row and a match row each answer the same key in their own way.
            column->bind(BindingName::Value, owner.m_treeController, QStringLiteral("arrangedObjects.") + identifier,
                         options);
            outline->addTableColumn(std::move(column));
        }
        // The nameOrDate column carries the disclosure triangles, so segment rows expand into
        // their matches there.
        outline->setOutlineTableColumn(outline->tableColumnWithIdentifier(QStringLiteral("nameOrDate")));
        root->addSubview(outline);
        owner.m_outlineView = outline;
        owner.setView(root);
    }
};

void SegmentOutlineViewController::loadView()
{
    // The order matters. First the view and the controllers are built, then the base class
    // finishes the view. Only then does awakeFromNib start the observing, and it needs both
    // controllers to be non-null.
    SegmentOutlineInterface::load(*this);
    QZVisualEffectViewController::loadView();
    awakeFromNib();
}

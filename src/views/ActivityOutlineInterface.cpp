// The interface "ActivityOutline", laid out in code: the table with its columns, the unused
// tree controller and the equipment menu.

#include "src/views/ActivityOutlineViewController.h"

#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/controls/QZOutlineViewColumn.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/TreeController.h"

#include <QHash>

using namespace platform;

namespace {

// One table column: its identifier, its localisation key, its initial width, the cell alignment
// and an optional digit count.
struct ColumnLayout {
    const char* identifier;
    const char* title; // header title, then "/" and the header menu's title when they differ
    double width;
    Qt::Alignment alignment;
    int fractionDigits = -1; // numbers shown with this many digits; -1: as they come
};

// Dates in the user's medium style. The formatter keeps its locale and zone, so each date's
// text is made once: the rows on a page are drawn again on every repaint. Cells draw on the
// main thread only.
class DateCellFormatter : public Formatter {
public:
    // The medium date style is set once; every call then uses the same formatter.
    DateCellFormatter() { m_formatter.setDateStyle(DateFormatter::DateStyle::Medium); }
    QString stringForObjectValue(const QVariant& value) const override
    {
        // Anything that is not a Date, including placeholder text, is shown through toString.
        if (value.userType() != qMetaTypeId<Date>())
            return value.toString();
        const Date date = value.value<Date>();
        // Texts are keyed by seconds since 1970, so equal instants share one text.
        if (const auto found = m_texts.constFind(date.timeIntervalSince1970()); found != m_texts.constEnd())
            return *found;
        // Once 4096 texts are held, the whole map is emptied before the new text goes in, so the
        // map never holds more than 4096.
        if (m_texts.size() >= kMaximumTexts)
            m_texts.clear();
        // insert returns an iterator to the stored text, which is also the value returned.
        return *m_texts.insert(date.timeIntervalSince1970(), m_formatter.stringFromDate(date));
    }
    // Text is never parsed back: this always fails, and the columns are created read-only.
    bool getObjectValue(QVariant&, const QString&, QString*) const override { return false; }

private:
    static constexpr qsizetype kMaximumTexts = 4096;
    DateFormatter m_formatter;
    mutable QHash<double, QString> m_texts;
};

// Numbers with a fixed number of fraction digits; texts (placeholders) as they are.
class DecimalCellFormatter : public Formatter {
public:
    explicit DecimalCellFormatter(int digits) : m_digits(digits) {}
    QString stringForObjectValue(const QVariant& value) const override
    {
        // Doubles, floats and signed integers get exactly m_digits fraction digits: 42 with 2
        // digits becomes "42.00", and 3.14159 with 1 digit becomes "3.1". Any other type goes
        // through toString.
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

// All three alignments centre text vertically.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCenter = Qt::AlignHCenter | Qt::AlignVCenter;

// Every catalogue column plus the type icon, in the order they stand when all show.
const ColumnLayout kColumns[] = {
    {"date", "Date", 170, kLeft},
    {"friendlyTimeOfDay", "Time of Day", 90, kLeft},
    {"timeOfDay", "Time", 60, kRight},
    {"dayOfWeek", "Weekday", 80, kLeft},
    {"timezone", "Time Zone", 110, kLeft},
    {"countryCode", "CC/Country Code", 44, kCenter}, // a three-letter code in full
    {"division", "Division", 80, kLeft},
    {"city", "City", 90, kLeft},
    {"location", "Location", 140, kLeft},
    {"route", "Route", 100, kLeft},
    {"rawDuration", "Total Duration", 70, kRight},
    {"rawDistance", "Total Distance", 70, kRight, 2},
    {"duration", "Duration/Active Duration", 70, kRight},
    {"distance", "Distance/Active Distance", 76, kRight, 2},
    {"averageSpeed", "Ø Speed/Average Speed", 76, kRight, 1},
    {"minSpeed", "Min. Speed", 70, kRight, 1},
    {"maxSpeed", "Max. Speed", 70, kRight, 1},
    {"averagePace", "Ø Pace/Average Pace", 64, kRight},
    {"minPace", "Min. Pace", 64, kRight},
    {"maxPace", "Max. Pace", 64, kRight},
    {"ascent", "Ascent", 60, kRight, 0},
    {"descent", "Descent", 60, kRight, 0},
    {"averageHeartrate", "Ø HR/Average Heart Rate", 50, kRight, 0},
    {"minHeartrate", "Min. HR/Minimum Heart Rate", 50, kRight, 0},
    {"maxHeartrate", "Max. HR/Maximum Heart Rate", 50, kRight, 0},
    {"calories", "kcal/Calories", 50, kRight, 0},
    {"averageCadence", "Ø Cad./Average Cadence", 50, kRight, 0},
    {"minCadence", "Min. Cad./Minimum Cadence", 50, kRight, 0},
    {"maxCadence", "Max. Cad./Maximum Cadence", 50, kRight, 0},
    {"averagePower", "Ø Power/Average Power", 60, kRight, 0},
    {"maxPower", "Max. Power/Maximum Power", 60, kRight, 0},
    {"totalEnergy", "Energy", 60, kRight, 0},
    {"peak", "Peak", 60, kRight, 0},
    {"activityType", "Activity Type", 90, kLeft},
    {"mood", "Mood", 60, kLeft},
    {"constitution", "Constitution", 70, kLeft},
    {"intensity", "Intensity", 60, kLeft},
    {"weather", "Weather", 80, kLeft},
    {"temperature", "Temp./Temperature", 50, kRight, 0},
    {"windDirection", "Wind Dir./Wind Direction", 50, kCenter},
    {"windSpeed", "Wind/Wind Speed", 60, kRight, 1},
    {"equipment", "Equipment", 120, kLeft},
    {"notes", "Notes", 160, kLeft},
    {"rating", "Rating", 50, kRight, 0},
    {"tagList", "Tags", 100, kLeft},
    {"trimp", "TRIMP", 50, kRight, 0},
    {"effectivePower", "Eff. Power/Effective Power", 60, kRight, 0},
    {"trainingStressLevel", "TSS/Training Stress", 50, kRight, 0},
    {"trainingIntensity", "IF/Training Intensity", 50, kRight, 2},
    {"heartrateVariability", "HRV/Heart Rate Variability", 50, kRight, 0},
    {"activityTypeId", "Type/Activity Type Icon", 34, kCenter},
};

} // namespace

// Builds the interface and writes the result straight into the owner's members.
struct ActivityOutlineInterface {
    static void load(ActivityOutlineViewController& owner)
    {
        // The root starts at 800 × 400 and resizes with its superview; the outline fills it and
        // resizes with it.
        auto* root = new View(QRectF(0, 0, 800, 400));
        root->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        auto* outline = new QZOutlineView(root->bounds());
        outline->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        outline->setAllowsMultipleSelection(true);
        outline->setUsesAlternatingRowBackgroundColors(true);
        outline->setRowHeight(18);
        for (const ColumnLayout& layout : kColumns) {
            const QString identifier = QString::fromUtf8(layout.identifier);
            auto column = std::make_unique<QZOutlineViewColumn>(identifier);
            // The whole title, including any part after the slash, is passed to localized as the
            // key.
            column->setTitle(localized(QString::fromUtf8(layout.title)));
            // The icon column may shrink to 24 points, every other column to 30. The check
            // compares the characters, not the pointers.
            column->setMinWidth(layout.identifier == QByteArrayView("activityTypeId") ? 24 : 30);
            column->setWidth(layout.width);
            column->setEditable(false);
            // The date column gets an image-badge text cell and the icon column an image cell;
            // every other column keeps its default cell.
            if (identifier == QStringLiteral("date"))
                column->setDataCell(std::make_unique<QZImageBadgeTextCell>());
            else if (identifier == QStringLiteral("activityTypeId"))
                column->setDataCell(std::make_unique<Cell>(Cell::Kind::Image));
            // Set after any cell replacement, so the alignment reaches the cell that is actually
            // used.
            column->dataCell().setAlignment(layout.alignment);
            // Each column gets its own formatter instance: dates use the caching date formatter,
            // columns with a digit count use the decimal one, and the rest get none.
            if (identifier == QStringLiteral("date"))
                column->dataCell().setFormatter(std::make_shared<DateCellFormatter>());
            else if (layout.fractionDigits >= 0)
                column->dataCell().setFormatter(std::make_shared<DecimalCellFormatter>(layout.fractionDigits));
            outline->addTableColumn(std::move(column));
        }
        // The date column is the outline column of the tree.
        outline->setOutlineTableColumn(outline->tableColumnWithIdentifier(QStringLiteral("date")));
        root->addSubview(outline);
        owner.m_outlineView = outline;
        owner.m_treeController = std::make_shared<TreeController>();
        owner.m_equipmentMenu = Menu::make();
        owner.setView(root);
    }
};

// awakeFromNib runs last, after the owner's outline view, tree controller and menu are set and the
// base class has loaded its own view.
void ActivityOutlineViewController::loadView()
{
    ActivityOutlineInterface::load(*this);
    QZVisualEffectViewController::loadView();
    awakeFromNib();
}

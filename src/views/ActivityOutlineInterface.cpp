// The interface "ActivityOutline", laid out in code: the table with its columns, the unused
// tree controller and the equipment menu.

#include "src/views/ActivityOutlineViewController.h"

#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/controls/QZOutlineViewColumn.h"
#include "platform/core/Localization.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/TreeController.h"

using namespace platform;

namespace {

struct ColumnLayout {
    const char* identifier;
    const char* title; // header title, then "/" and the header menu's title when they differ
    double width;
    Qt::Alignment alignment;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCenter = Qt::AlignHCenter | Qt::AlignVCenter;

// Every catalogue column plus the type icon, in the order they stand when all show.
const ColumnLayout kColumns[] = {
    {"date", "Date", 120, kLeft},
    {"friendlyTimeOfDay", "Time of Day", 90, kLeft},
    {"timeOfDay", "Time", 60, kRight},
    {"dayOfWeek", "Weekday", 80, kLeft},
    {"timezone", "Time Zone", 110, kLeft},
    {"countryCode", "CC/Country Code", 34, kCenter},
    {"division", "Division", 80, kLeft},
    {"city", "City", 90, kLeft},
    {"location", "Location", 140, kLeft},
    {"route", "Route", 100, kLeft},
    {"rawDuration", "Total Duration", 70, kRight},
    {"rawDistance", "Total Distance", 70, kRight},
    {"duration", "Duration/Active Duration", 70, kRight},
    {"distance", "Distance/Active Distance", 76, kRight},
    {"averageSpeed", "Ø Speed/Average Speed", 76, kRight},
    {"minSpeed", "Min. Speed", 70, kRight},
    {"maxSpeed", "Max. Speed", 70, kRight},
    {"averagePace", "Ø Pace/Average Pace", 64, kRight},
    {"minPace", "Min. Pace", 64, kRight},
    {"maxPace", "Max. Pace", 64, kRight},
    {"ascent", "Ascent", 60, kRight},
    {"descent", "Descent", 60, kRight},
    {"averageHeartrate", "Ø HR/Average Heart Rate", 50, kRight},
    {"minHeartrate", "Min. HR/Minimum Heart Rate", 50, kRight},
    {"maxHeartrate", "Max. HR/Maximum Heart Rate", 50, kRight},
    {"calories", "kcal/Calories", 50, kRight},
    {"averageCadence", "Ø Cad./Average Cadence", 50, kRight},
    {"minCadence", "Min. Cad./Minimum Cadence", 50, kRight},
    {"maxCadence", "Max. Cad./Maximum Cadence", 50, kRight},
    {"averagePower", "Ø Power/Average Power", 60, kRight},
    {"maxPower", "Max. Power/Maximum Power", 60, kRight},
    {"totalEnergy", "Energy", 60, kRight},
    {"peak", "Peak", 60, kRight},
    {"activityType", "Activity Type", 90, kLeft},
    {"mood", "Mood", 60, kLeft},
    {"constitution", "Constitution", 70, kLeft},
    {"intensity", "Intensity", 60, kLeft},
    {"weather", "Weather", 80, kLeft},
    {"temperature", "Temp./Temperature", 50, kRight},
    {"windDirection", "Wind Dir./Wind Direction", 50, kCenter},
    {"windSpeed", "Wind/Wind Speed", 60, kRight},
    {"equipment", "Equipment", 120, kLeft},
    {"notes", "Notes", 160, kLeft},
    {"rating", "Rating", 50, kRight},
    {"tagList", "Tags", 100, kLeft},
    {"trimp", "TRIMP", 50, kRight},
    {"effectivePower", "Eff. Power/Effective Power", 60, kRight},
    {"trainingStressLevel", "TSS/Training Stress", 50, kRight},
    {"trainingIntensity", "IF/Training Intensity", 50, kRight},
    {"heartrateVariability", "HRV/Heart Rate Variability", 50, kRight},
    {"activityTypeId", "Type/Activity Type Icon", 34, kCenter},
};

} // namespace

struct ActivityOutlineInterface {
    static void load(ActivityOutlineViewController& owner)
    {
        auto* root = new View(QRectF(0, 0, 800, 400));
        auto* outline = new QZOutlineView(root->bounds());
        outline->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        outline->setAllowsMultipleSelection(true);
        outline->setUsesAlternatingRowBackgroundColors(true);
        outline->setRowHeight(18);
        for (const ColumnLayout& layout : kColumns) {
            const QString identifier = QString::fromUtf8(layout.identifier);
            auto column = std::make_unique<QZOutlineViewColumn>(identifier);
            column->setTitle(localized(QString::fromUtf8(layout.title)));
            column->setMinWidth(layout.identifier == QByteArrayView("activityTypeId") ? 24 : 30);
            column->setWidth(layout.width);
            column->setEditable(false);
            if (identifier == QStringLiteral("date"))
                column->setDataCell(std::make_unique<QZImageBadgeTextCell>());
            else if (identifier == QStringLiteral("activityTypeId"))
                column->setDataCell(std::make_unique<Cell>(Cell::Kind::Image));
            column->dataCell().setAlignment(layout.alignment);
            outline->addTableColumn(std::move(column));
        }
        outline->setOutlineTableColumn(outline->tableColumnWithIdentifier(QStringLiteral("date")));
        root->addSubview(outline);
        owner.m_outlineView = outline;
        owner.m_treeController = std::make_shared<TreeController>();
        owner.m_equipmentMenu = Menu::make();
        owner.setView(root);
    }
};

void ActivityOutlineViewController::loadView()
{
    ActivityOutlineInterface::load(*this);
    QZVisualEffectViewController::loadView();
    awakeFromNib();
}

// The interface "AthleteHistoryTable", laid out in code: the log table with its columns bound
// to the content controller's rows.

#include "src/windows/AthleteHistoryTableViewController.h"

#include "framework/common/transformers/QuantityValueTransformers.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Binding.h"
#include "platform/ui/ValueCellFormatters.h"

using namespace platform;

namespace {

// How a column's cells are formatted and aligned. Mass also brings the weight transformer and a
// unit title.
enum class HistoryCellFormat { Date, Time, Mass, Decimal1, Whole, Text };

struct HistoryColumnLayout {
    const char* identifier; // the log item key
    const char* keyPath;    // also the sort key
    const char* titleKey;   // mass columns get their unit title later
    // Starting width; load lets columns shrink to 30.
    double width;
    HistoryCellFormat format;
};

// Every column, in the order they stand when all show.
const HistoryColumnLayout kHistoryColumns[] = {
    {"date", "dateOnly", "UI:AthleteItem:Date", 96, HistoryCellFormat::Date},
    {"time", "time", "UI:AthleteHistory:Time", 60, HistoryCellFormat::Time},
    {"weight", "weight", "UI:AthleteItem:Weight", 84, HistoryCellFormat::Mass},
    {"restingHeartrate", "restingHeartrate", "UI:AthleteItem:Resting Heart Rate", 70, HistoryCellFormat::Whole},
    {"maximumHeartrate", "maximumHeartrate", "UI:AthleteItem:Maximum Heart Rate", 70, HistoryCellFormat::Whole},
    {"recoveryHeartrate", "recoveryHeartrate", "UI:AthleteItem:Recovery Heart Rate", 70, HistoryCellFormat::Whole},
    {"VO2max", "VO2max", "UI:AthleteItem:VO2max", 60, HistoryCellFormat::Whole},
    {"basalMetabolicRate", "basalMetabolicRate", "UI:AthleteItem:Basal Metabolic Rate", 80, HistoryCellFormat::Whole},
    {"activeMetabolicRate", "activeMetabolicRate", "UI:AthleteItem:Active Metabolic Rate", 80, HistoryCellFormat::Whole},
    {"metabolicAge", "metabolicAge", "UI:AthleteItem:Metabolic Age", 60, HistoryCellFormat::Whole},
    {"calorieIntake", "calorieIntake", "UI:AthleteItem:Calorie Intake", 80, HistoryCellFormat::Whole},
    {"bodyFatMass", "bodyFatMass", "UI:AthleteItem:Body Fat Mass", 70, HistoryCellFormat::Mass},
    {"bodyFatPercent", "bodyFatPercent", "UI:AthleteItem:Body Fat Percent", 70, HistoryCellFormat::Decimal1},
    {"visceralFatMass", "visceralFatMass", "UI:AthleteItem:Visceral Fat Mass", 70, HistoryCellFormat::Mass},
    {"visceralFatRating", "visceralFatRating", "UI:AthleteItem:Visceral Fat Rating", 60, HistoryCellFormat::Whole},
    {"totalBodyWater", "totalBodyWater", "UI:AthleteItem:Body Water", 60, HistoryCellFormat::Decimal1},
    {"boneMass", "boneMass", "UI:AthleteItem:Bone Mass", 70, HistoryCellFormat::Mass},
    {"muscleMass", "muscleMass", "UI:AthleteItem:Muscle Mass", 70, HistoryCellFormat::Mass},
    {"physiqueRating", "physiqueRating", "UI:AthleteItem:Physique Rating", 60, HistoryCellFormat::Whole},
    {"skinfold", "skinfold", "UI:AthleteItem:Skinfold", 60, HistoryCellFormat::Decimal1},
    {"bloodPressureSystolic", "bloodPressureSystolic", "UI:AthleteItem:Systolic Blood Pressure", 70, HistoryCellFormat::Whole},
    {"bloodPressureDiastolic", "bloodPressureDiastolic", "UI:AthleteItem:Diastolic Blood Pressure", 70, HistoryCellFormat::Whole},
    {"sleepHours", "sleepHours", "UI:AthleteItem:Sleep Hours", 60, HistoryCellFormat::Decimal1},
    {"sleepQuality", "sleepQuality", "UI:AthleteItem:Sleep Quality", 60, HistoryCellFormat::Whole},
    {"mood", "mood", "UI:AthleteItem:Mood", 50, HistoryCellFormat::Whole},
    {"notes", "plainNotes", "UI:AthleteItem:Notes", 180, HistoryCellFormat::Text},
};

// Mass and Decimal1 share the one-fraction-digit formatter and differ only in the transformer that
// load adds. Text gets no formatter, so its cells show the bound string as it is.
std::shared_ptr<Formatter> historyFormatter(HistoryCellFormat format)
{
    switch (format) {
    case HistoryCellFormat::Date: return std::make_shared<DateCellFormatter>(DateFormatter::DateStyle::Medium);
    case HistoryCellFormat::Time:
        return std::make_shared<DateCellFormatter>(DateFormatter::DateStyle::None, DateFormatter::DateStyle::Short);
    case HistoryCellFormat::Mass:
    case HistoryCellFormat::Decimal1: return std::make_shared<DecimalCellFormatter>(1);
    case HistoryCellFormat::Whole: return std::make_shared<DecimalCellFormatter>(0);
    case HistoryCellFormat::Text: return nullptr;
    }
    // Reached only with a value outside the enum.
    return nullptr;
}

} // namespace

struct AthleteHistoryTableInterface {
    static void load(AthleteHistoryTableViewController& owner)
    {
        // The 800 × 240 root and the table inside it both follow their container's width and
        // height.
        auto* root = new View(QRectF(0, 0, 800, 240));
        root->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        auto* table = new QZTableView(root->bounds());
        table->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        table->setAllowsMultipleSelection(true);
        table->setAllowsEmptySelection(true);
        table->setUsesAlternatingRowBackgroundColors(true);
        table->setRowHeight(18);
        // One column per entry, in table order. The identifier names the column, while keyPath
        // supplies both the bound value and the sort key, so "notes" shows and sorts by
        // plainNotes.
        for (const HistoryColumnLayout& layout : kHistoryColumns) {
            const QString keyPath = QString::fromLatin1(layout.keyPath);
            auto column = std::make_unique<TableColumn>(QString::fromLatin1(layout.identifier));
            column->setTitle(localized(QString::fromLatin1(layout.titleKey)));
            column->setWidth(layout.width);
            column->setMinWidth(30);
            // Cells are read-only; editing goes through the delegate on a double click.
            column->setEditable(false);
            // Dates and notes are left-aligned; times and all numbers are right-aligned.
            const bool leading = layout.format == HistoryCellFormat::Date || layout.format == HistoryCellFormat::Text;
            column->dataCell().setAlignment((leading ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            if (auto formatter = historyFormatter(layout.format))
                column->dataCell().setFormatter(std::move(formatter));
            column->setSortDescriptorPrototype(std::make_shared<SortDescriptor>(keyPath, true));
            QVariantMap options;
            // Mass columns show their values through the weight transformer, matching the unit in
            // their titles.
            if (layout.format == HistoryCellFormat::Mass)
                options.insert(BindingOption::ValueTransformer, QVariant::fromValue(std::shared_ptr<ValueTransformer>(
                                                                    std::make_shared<WeightValueTransformer>())));
            // Bound to the controller's arranged, sorted rows, for example
            // "arrangedObjects.dateOnly" for the date column.
            column->bind(BindingName::Value, owner.m_contentController, QStringLiteral("arrangedObjects.") + keyPath, options);
            table->addTableColumn(std::move(column));
        }
        // Starts with the sort the owner read from preferences, or with its default.
        table->setSortDescriptors(owner.m_sortDescriptors);
        root->addSubview(table);
        owner.m_table = table;
        owner.setView(root);
    }
};

// Order matters: awakeFromNib returns early without m_table, so the table must be built and stored
// first.
void AthleteHistoryTableViewController::loadView()
{
    AthleteHistoryTableInterface::load(*this);
    QZVisualEffectViewController::loadView();
    awakeFromNib();
}

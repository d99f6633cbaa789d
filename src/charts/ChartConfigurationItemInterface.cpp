/*
 * Builds the series configuration popover's view in code from a table of row layouts keyed by the
 * controller's interface name. build sizes a root view for the chosen rows and walks them top to
 * bottom with a ChartItemLayoutBuilder. The builder creates each row's controls and gives them
 * autoresizing masks. It stores the controls the controller needs in the outlets and binds the
 * rest to the configuration item or to the controller's flags, recording every bound control in
 * the outlets so the controller can unbind it later. The Done and Remove buttons go in last along
 * the bottom edge, and the y-axis fields are created here but bound later by the controller.
 */
#include "src/charts/ChartConfigurationItemInterface.h"

#include "src/charts/ChartConfigurationItemViewController.h"

#include "platform/core/Localization.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"

#include <map>
#include <vector>

using namespace platform;

namespace {

// Popover geometry in points: with these values the field column starts at x 106 (margin plus
// label width) and is 180 wide, and a full-width row is 272 wide.
constexpr double kChartItemPopoverWidth = 300.0;
constexpr double kChartItemPopoverMargin = 14.0;
// Every row takes 28 points of height; the strip for the buttons takes 44, and build adds 10 more
// above the top row.
constexpr double kChartItemPopoverRow = 28.0;
constexpr double kChartItemPopoverButtonsRow = 44.0;
constexpr double kChartItemPopoverLabelWidth = 92.0;

// The rows a layout can hold, listed from the top.
enum class ChartItemRow {
    Display,
    BarSplitOrSmoothing,
    Average,
    GearChanges,
    Zones,
    // ZonesLink gives only the Configure Zones link, while Zones gives a check box and then falls
    // through to the same link.
    ZonesLink,
    Legend,
    Basis,
    BestsBasis,
    SyncWithSelection,
    InactiveLengths,
    AxisLimits,
    HistoryGrouping,
    HistoryStacking,
    HistorySmoothing,
    HistoryForecast,
};

using ChartItemRows = std::vector<ChartItemRow>;

// Rows from the gear-change row down stay at the bottom when rows above them are dropped; the
// rows above follow the top edge.
bool chartItemRowFollowsBottom(ChartItemRow row)
{
    // The builder never switches the mask back, so every row placed after one of these also
    // follows the bottom, and a layout must list these after its top-following rows. Keeping them
    // anchored lets the controller shrink the view and close the gap above them.
    return row == ChartItemRow::GearChanges || row == ChartItemRow::HistorySmoothing ||
           row == ChartItemRow::HistoryForecast;
}

// Maps an interface name to its rows in top-to-bottom order; a name not listed here gives build no
// rows, only the buttons. The map is built once, on first use.
const std::map<QString, ChartItemRows>& chartItemLayouts()
{
    using R = ChartItemRow;
    static const std::map<QString, ChartItemRows> layouts = {
        {QStringLiteral("ChartConfigurationDefaultItemView"),
         {R::Display, R::BarSplitOrSmoothing, R::AxisLimits, R::Zones, R::Average, R::GearChanges}},
        {QStringLiteral("ChartConfigurationHistoryItemView"),
         {R::Display, R::AxisLimits, R::Average, R::HistoryGrouping, R::HistoryStacking, R::HistorySmoothing,
          R::HistoryForecast}},
        {QStringLiteral("ChartConfigurationDistributionItemView"),
         {R::Legend, R::Basis, R::SyncWithSelection, R::ZonesLink}},
        {QStringLiteral("ChartConfigurationHistoryDistributionItemView"),
         {R::Display, R::Basis, R::AxisLimits, R::ZonesLink}},
        {QStringLiteral("ChartConfigurationBestsItemView"), {R::Display, R::BestsBasis, R::AxisLimits}},
        {QStringLiteral("ChartConfigurationHistoryBestsItemView"), {R::Display, R::BestsBasis, R::AxisLimits}},
        {QStringLiteral("ChartConfigurationSwimItemView"), {R::Basis, R::InactiveLengths, R::AxisLimits}},
        {QStringLiteral("ChartConfigurationAthleteItemView"), {R::Display, R::BarSplitOrSmoothing, R::AxisLimits}},
    };
    return layouts;
}

// Places the rows of one layout into the root view and ties them to the controller.
class ChartItemLayoutBuilder {
public:
    // Holds references to the controller, root view and outlets, so all three must outlive it;
    // build uses it only within one call.
    ChartItemLayoutBuilder(ChartConfigurationItemViewController& controller, View& root,
                           ChartConfigurationItemOutlets& outlets)
        : m_controller(controller), m_root(root), m_outlets(outlets)
    {
    }

    void addRow(ChartItemRow row, double y);
    void addButtons();

private:
    using Controller = ChartConfigurationItemViewController;

    TextField* label(const char* key, const QRectF& frame);
    Button* checkBox(const char* key, const char* itemKey, const QRectF& frame);
    Slider* slider(const char* itemKey, const QRectF& frame, double minimum, double maximum);
    SegmentedControl* segments(std::initializer_list<const char*> keys, const char* itemKey, const QRectF& frame);
    void bindItem(Control& control, const QString& binding, const char* itemKey);
    void bindFlag(Control& control, const QString& binding, const char* flag);
    void place(View& view);
    double fieldX() const { return kChartItemPopoverMargin + kChartItemPopoverLabelWidth; }
    double fieldWidth() const { return kChartItemPopoverWidth - fieldX() - kChartItemPopoverMargin; }

    Controller& m_controller;
    View& m_root;
    ChartConfigurationItemOutlets& m_outlets;
    // Mask given to each placed view; it starts top-following and flips to bottom-following for
    // good at the first bottom-following row or when the buttons are added.
    AutoresizingMask m_mask = ViewMinYMargin;
};

// Every control goes through here, so it takes whichever mask is current when it is created.
void ChartItemLayoutBuilder::place(View& view)
{
    view.setAutoresizingMask(m_mask);
    m_root.addSubview(&view);
}

TextField* ChartItemLayoutBuilder::label(const char* key, const QRectF& frame)
{
    // A null key gives an empty label, used where the text comes from a Value binding instead.
    auto* field = TextField::labelWithString(key ? localized(QString::fromLatin1(key)) : QString());
    field->setFrame(frame);
    place(*field);
    return field;
}

void ChartItemLayoutBuilder::bindItem(Control& control, const QString& binding, const char* itemKey)
{
    // Binds to the configuration item under the given key and records the control so
    // unbindControls can later drop each of its bindings.
    control.bind(binding, m_controller.configurationItem(), QString::fromLatin1(itemKey));
    m_outlets.boundControls.push_back(&control);
}

void ChartItemLayoutBuilder::bindFlag(Control& control, const QString& binding, const char* flag)
{
    // Same as bindItem, but against the controller's flags object, which drives visibility,
    // enablement and descriptive text.
    control.bind(binding, m_controller.flags(), QString::fromLatin1(flag));
    m_outlets.boundControls.push_back(&control);
}

Button* ChartItemLayoutBuilder::checkBox(const char* key, const char* itemKey, const QRectF& frame)
{
    auto* box = new Button(Button::Type::CheckBox, frame);
    box->setTitle(localized(QString::fromLatin1(key)));
    bindItem(*box, BindingName::Value, itemKey);
    place(*box);
    return box;
}

Slider* ChartItemLayoutBuilder::slider(const char* itemKey, const QRectF& frame, double minimum, double maximum)
{
    auto* control = new Slider(frame);
    control->setMinValue(minimum);
    control->setMaxValue(maximum);
    control->setContinuous(true);
    bindItem(*control, BindingName::Value, itemKey);
    place(*control);
    return control;
}

SegmentedControl* ChartItemLayoutBuilder::segments(std::initializer_list<const char*> keys, const char* itemKey,
                                                   const QRectF& frame)
{
    auto* control = new SegmentedControl(frame);
    // Segments are labelled in the order the keys are given, so the first key labels segment 0.
    control->setSegmentCount(int(keys.size()));
    int segment = 0;
    for (const char* key : keys)
        control->setLabel(localized(QString::fromLatin1(key)), segment++);
    bindItem(*control, BindingName::Value, itemKey);
    place(*control);
    return control;
}

// Lays out one row whose field sits at y in the root's coordinates, where y grows upward. Labels
// are raised 3 points so their 17-point text sits level with the 22-point field beside them.
void ChartItemLayoutBuilder::addRow(ChartItemRow row, double y)
{
    using R = ChartItemRow;
    // Checked before any control is made so that every control of this row gets the
    // bottom-following mask.
    if (chartItemRowFollowsBottom(row))
        m_mask = ViewMaxYMargin;
    const double x = kChartItemPopoverMargin;
    const double fullWidth = kChartItemPopoverWidth - 2 * kChartItemPopoverMargin;
    const QRectF labelFrame(x, y + 3, kChartItemPopoverLabelWidth - 4, 17);
    const QRectF fieldFrame(fieldX(), y, fieldWidth(), 22);
    switch (row) {
    case R::Display: {
        label("UI-CCONFIG:Display", labelFrame);
        m_outlets.displayPopupButton = new PopUpButton(fieldFrame);
        place(*m_outlets.displayPopupButton);
        break;
    }
    case R::BarSplitOrSmoothing: {
        // Bars split, lines and dots smooth: the two share the row.
        bindFlag(*label("UI-CCONFIG:Bar split", labelFrame), BindingName::Hidden, "barSplitControlsHidden");
        // When the preferences are not the activity kind, the slider range collapses to 0 to 0.
        const auto* activity = dynamic_cast<const TarvikDocumentChartPreferences*>(m_controller.chartPreferences().get());
        // The split slider takes 55% of the field column, 99 of 180 points, leaving 75 after a
        // 6-point gap for the value description label.
        const double splitWidth = fieldWidth() * 0.55;
        m_outlets.barSplitSlider =
            slider("barSplitIndex", QRectF(fieldX(), y, splitWidth, 22), activity ? activity->minimumBarSplitIndex() : 0,
                   activity ? activity->maximumBarSplitIndex() : 0);
        bindFlag(*m_outlets.barSplitSlider, BindingName::Hidden, "barSplitControlsHidden");
        auto* description = label(nullptr, QRectF(fieldX() + splitWidth + 6, y + 3, fieldWidth() - splitWidth - 6, 17));
        bindFlag(*description, BindingName::Value, "sliderValueDescription");
        bindFlag(*description, BindingName::Hidden, "barSplitControlsHidden");
        // The smoothing label and slider occupy the same frames as the bar-split ones; the two
        // flags decide which set shows.
        bindFlag(*label("UI-CCONFIG:Smoothing", labelFrame), BindingName::Hidden, "smoothingControlsHidden");
        bindFlag(*slider("smoothingLevel", fieldFrame, 0, 5), BindingName::Hidden, "smoothingControlsHidden");
        break;
    }
    case R::Average:
        m_outlets.averageCheckBox = checkBox("UI-CCONFIG:Show average", "showAverage", QRectF(x, y, fullWidth, 20));
        bindFlag(*m_outlets.averageCheckBox, BindingName::Enabled, "averageControlsEnabled");
        break;
    case R::GearChanges:
        m_outlets.gearChangeEventsCheckBox =
            checkBox("UI-CCONFIG:Show gear changes", "showAnnotations", QRectF(x, y, fullWidth, 20));
        break;
    case R::Zones:
        // The check box takes the left half and falls through, so the row also gets the Configure
        // Zones link on the right half; awakeFromNib later moves the link next to the sized check
        // box.
        m_outlets.zonesCheckBox = checkBox("UI-CCONFIG:Show zones", "zones", QRectF(x, y, fullWidth / 2, 20));
        bindFlag(*m_outlets.zonesCheckBox, BindingName::Hidden, "zonesControlsHidden");
        [[fallthrough]];
    case R::ZonesLink: {
        auto* link = new Button(Button::Type::Push, QRectF(x + fullWidth / 2, y - 1, fullWidth / 2, 22));
        link->setTitle(localized(QStringLiteral("UI-CCONFIG:Configure Zones")));
        link->setBordered(false);
        link->setTarget(&m_controller);
        // This selector string must match the entry in the controller's action table.
        link->setAction(QStringLiteral("configureZones:"));
        link->sizeToFit();
        bindFlag(*link, BindingName::Hidden, "zonesControlsHidden");
        place(*link);
        m_outlets.zonesLinkButton = link;
        break;
    }
    case R::Legend:
        label("UI-CCONFIG:Legend", labelFrame);
        m_outlets.zonesLegendMatrix =
            segments({"UI-CCONFIG:Legend:Bounds", "UI-CCONFIG:Legend:Percent", "UI-CCONFIG:Legend:Name",
                      "UI-CCONFIG:Legend:Amount"},
                     "legendKind", fieldFrame);
        break;
    case R::Basis:
        label("UI-CCONFIG:Basis", labelFrame);
        segments({"UI-CCONFIG:Basis:Distance", "UI-CCONFIG:Basis:Time"}, "distributionBasis", fieldFrame);
        break;
    case R::BestsBasis: {
        // The basis label and segments share this row with the full-width No options label; each
        // is shown or hidden by its own flag.
        bindFlag(*label("UI-CCONFIG:Basis", labelFrame), BindingName::Hidden, "bestsBasisConfigurationHidden");
        auto* basis = segments({"UI-CCONFIG:Basis:Distance", "UI-CCONFIG:Basis:Time"}, "distributionBasis", fieldFrame);
        bindFlag(*basis, BindingName::Hidden, "bestsBasisConfigurationHidden");
        bindFlag(*label("UI-CCONFIG:No options", QRectF(x, y + 3, fullWidth, 17)), BindingName::Hidden,
                 "optionLessConfiguringItemLabelHidden");
        break;
    }
    case R::SyncWithSelection:
        checkBox("UI-CCONFIG:Follow selection", "syncWithSelection", QRectF(x, y, fullWidth, 20));
        break;
    case R::InactiveLengths:
        checkBox("UI-CCONFIG:Show inactive lengths", "showInactiveLengths", QRectF(x, y, fullWidth, 20));
        break;
    case R::AxisLimits: {
        label("UI-CCONFIG:Y axis", labelFrame);
        // The two fields split the 180-point column with 16 points between them: each is 82 wide,
        // the dash sits at x 192 and the max field spans 204 to 286, ending at the right margin.
        const double width = (fieldWidth() - 16) / 2;
        // These fields are neither bound here nor recorded in boundControls;
        // setupYAxisMinMaxValueFields binds them through itemController, and unbindControls
        // unbinds them separately.
        m_outlets.yAxisMinValueField = new TextField(QRectF(fieldX(), y, width, 22));
        place(*m_outlets.yAxisMinValueField);
        label("UI-CCONFIG:Range dash", QRectF(fieldX() + width + 4, y + 3, 8, 17));
        m_outlets.yAxisMaxValueField = new TextField(QRectF(fieldX() + width + 16, y, width, 22));
        place(*m_outlets.yAxisMaxValueField);
        // Its content object is the configuration item, so the later binding keys start with
        // selection.
        m_outlets.itemController = std::make_shared<ObjectController>();
        m_outlets.itemController->setContentObject(m_controller.configurationItem());
        break;
    }
    case R::HistoryGrouping: {
        m_outlets.historyGroupingLabel = label("UI-CCONFIG:Group", labelFrame);
        bindFlag(*m_outlets.historyGroupingLabel, BindingName::Hidden, "historyGroupControlsHidden");
        auto* group = checkBox("UI-CCONFIG:Group by activity type", "groupByActivityType", QRectF(fieldX(), y, fieldWidth(), 20));
        bindFlag(*group, BindingName::Hidden, "historyGroupControlsHidden");
        break;
    }
    case R::HistoryStacking: {
        auto* stacked = checkBox("UI-CCONFIG:Stack groups", "stackedGroups", QRectF(fieldX(), y, fieldWidth(), 20));
        bindFlag(*stacked, BindingName::Hidden, "historyStackedGroupsControlsHidden");
        break;
    }
    case R::HistorySmoothing:
        m_outlets.historySmoothingLabel = label("UI-CCONFIG:Smoothing", labelFrame);
        bindFlag(*m_outlets.historySmoothingLabel, BindingName::Hidden, "historySmoothingControlsHidden");
        m_outlets.historySmoothingSlider = slider("smoothingLevel", fieldFrame, 0, 5);
        bindFlag(*m_outlets.historySmoothingSlider, BindingName::Hidden, "historySmoothingControlsHidden");
        break;
    case R::HistoryForecast: {
        m_outlets.historyForecastLabel = label("UI-CCONFIG:Forecast", labelFrame);
        bindFlag(*m_outlets.historyForecastLabel, BindingName::Hidden, "historyForecastControlsHidden");
        // The field and the stepper both bind to forecastDays, so changing one updates the other
        // through the item.
        auto* field = new TextField(QRectF(fieldX(), y, 48, 22));
        bindItem(*field, BindingName::Value, "forecastDays");
        bindFlag(*field, BindingName::Hidden, "historyForecastControlsHidden");
        place(*field);
        m_outlets.historyForecastField = field;
        auto* stepper = new Stepper(QRectF(fieldX() + 50, y, 20, 22));
        stepper->setMinValue(0);
        // Keeps the stepper within 0 to 365 days, stopping at either end instead of wrapping.
        stepper->setMaxValue(365);
        stepper->setValueWraps(false);
        bindItem(*stepper, BindingName::Value, "forecastDays");
        bindFlag(*stepper, BindingName::Hidden, "historyForecastControlsHidden");
        place(*stepper);
        m_outlets.historyForecastStepper = stepper;
        // Starts 76 points into the column, past the 48-point field and the stepper at 50 to 70.
        auto* days = label(nullptr, QRectF(fieldX() + 76, y + 3, fieldWidth() - 76, 17));
        bindFlag(*days, BindingName::Value, "historyForecastDaysDescription");
        bindFlag(*days, BindingName::Hidden, "historyForecastControlsHidden");
        m_outlets.historyForecastDaysLabel = days;
        break;
    }
    }
}

// Adds Done and Remove in the bottom strip at y 10; the mask is set first so both stay on the
// bottom edge when the view's height changes.
void ChartItemLayoutBuilder::addButtons()
{
    m_mask = ViewMaxYMargin;
    // Done sits against the right margin at x 196, and Return triggers it.
    auto* done = new Button(Button::Type::Push,
                            QRectF(kChartItemPopoverWidth - kChartItemPopoverMargin - 90, 10, 90, 28));
    done->setTitle(localized(QStringLiteral("UI:Button:Done")));
    done->setTarget(&m_controller);
    done->setAction(QStringLiteral("done:"));
    done->setKeyEquivalent(QStringLiteral("\r"));
    place(*done);
    auto* remove = new Button(Button::Type::Push, QRectF(kChartItemPopoverMargin, 10, 90, 28));
    remove->setTitle(localized(QStringLiteral("UI-CCONFIG:Remove")));
    remove->setTarget(&m_controller);
    remove->setAction(QStringLiteral("remove:"));
    // Remove is created and stored even when hidden, so this outlet is set after every build.
    remove->setHidden(m_controller.removeButtonHidden());
    place(*remove);
    m_outlets.removeButton = remove;
}

} // namespace

// Sizes the view from the row count; for example, the six-row default layout gives 44 + 6 × 28 +
// 10 = 222 points.
View* ChartConfigurationItemInterface::build(ChartConfigurationItemViewController& controller,
                                             ChartConfigurationItemOutlets& outlets)
{
    const auto found = chartItemLayouts().find(controller.nibName());
    const ChartItemRows rows = found == chartItemLayouts().end() ? ChartItemRows() : found->second;
    const double height = kChartItemPopoverButtonsRow + double(rows.size()) * kChartItemPopoverRow + 10;
    auto* root = new View(QRectF(0, 0, kChartItemPopoverWidth, height));
    ChartItemLayoutBuilder builder(controller, *root, outlets);
    // Walks down from the top: the first row is placed at 187 and each later one 28 lower, so in
    // the default layout the sixth lands at 47, just above the buttons, whose tops are at 38.
    double y = height - 10 - kChartItemPopoverRow;
    for (ChartItemRow row : rows) {
        builder.addRow(row, y + 3);
        y -= kChartItemPopoverRow;
    }
    builder.addButtons();
    return root;
}

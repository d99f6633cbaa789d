// The popover of a chart series: its display menu, flags, texts and the rows each layout keeps.
#include "src/charts/ChartConfigurationItemViewController.h"

#include "framework/chart/QZChartSeries.h"
#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/IndexSet.h"
#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include "platform/ui/UiTestSupport.h"

#include <QLineEdit>

using namespace platform;

namespace {

using ItemRef = TarvikDocumentChartConfigurationItem::Ref;

// A menu as text: "-" for a separator, else the title.
QStringList chartItemMenuRows(const Menu& menu)
{
    // Walks the items in menu order, so comparing the result checks the order and where the
    // separators fall as well as the titles; an empty menu gives an empty list.
    QStringList rows;
    for (int i = 0; i < menu.numberOfItems(); ++i)
        rows << (menu.itemAtIndex(i)->isSeparatorItem() ? QStringLiteral("-") : menu.itemAtIndex(i)->title());
    return rows;
}

// Each test registers the library classes and runs with the shared unit options forced to the
// metric setting; TearDown puts back whatever was set before, because the preferences object is
// shared by every test in the process.
class ChartConfigurationItemViewControllerTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        registerLibraryClasses();
        // Saved before the override so TearDown can restore it.
        m_savedUnits = AppPreferences::sharedPreferences().unitOptions();
        AppPreferences::sharedPreferences().setUnitOptions(1982); // metric
    }
    void TearDown() override
    {
        // Restored before UiTest::TearDown, the reverse of the order in SetUp.
        AppPreferences::sharedPreferences().setUnitOptions(m_savedUnits);
        UiTest::TearDown();
    }

    // Defaults give a default-kind line item with average values; a test that needs bars passes
    // the display type as the third argument.
    static ItemRef item(int chartType, int kind = TarvikChartItemKindDefault, int displayType = PVChartDisplayTypeLine,
                        int valueType = PVChartValueTypeAverage)
    {
        // The factory takes the value type before the display type, the reverse of this helper's
        // parameters, so the two are swapped here.
        return TarvikDocumentChartConfigurationItem::itemWithChartType(chartType, kind, valueType, displayType, false);
    }

    // Builds a fresh series with the given y value type and a controller for the item; a null
    // preferences argument means the fixture's activity preferences. The fifth constructor
    // argument false keeps the remove button, which the last test checks against true. The view is
    // not loaded here; tests call view() when they need the controls.
    std::unique_ptr<ChartConfigurationItemViewController> make(
        const ItemRef& configurationItem, const QString& nib, bool renameLineAverage = false,
        std::shared_ptr<TarvikDocumentBaseChartPreferences> preferences = nullptr, int yValueType = 0)
    {
        auto series = std::make_shared<QZChartSeries>();
        series->setYValueType(yValueType);
        auto controller = std::make_unique<ChartConfigurationItemViewController>(
            series, configurationItem, preferences ? preferences : activityPreferences, zones, false, renameLineAverage,
            nib);
        return controller;
    }

    // Shared by every controller made without explicit preferences, so a test can change the chart
    // basis here and the flags read it.
    std::shared_ptr<TarvikDocumentChartPreferences> activityPreferences =
        std::make_shared<TarvikDocumentChartPreferences>();
    TarvikDocumentVariableConfiguration::Ref variableConfiguration =
        std::make_shared<TarvikDocumentVariableConfiguration>();
    // Declared after variableConfiguration because members initialise in declaration order; placed
    // earlier, this line would dereference variableConfiguration before it exists.
    TarvikDocumentZonesPreferences::Ref zones = variableConfiguration->defaultConfiguration()->zonesConfiguration();

private:
    qint64 m_savedUnits = 0;
};

// The nib name picks which layout the controller builds and therefore which rows exist.
const QString kDefaultNib = QStringLiteral("ChartConfigurationDefaultItemView");
const QString kHistoryNib = QStringLiteral("ChartConfigurationHistoryItemView");

TEST_F(ChartConfigurationItemViewControllerTest, TheDisplayMenuGroupsBarsLinesAndDotsOfTheAllowedValueTypes)
{
    auto speed = make(item(PVChartTypeSpeed), kDefaultNib, true);
    // Loading the view is what creates the popup button read below.
    speed->view();
    EXPECT_EQ(chartItemMenuRows(*speed->displayPopupButton()->menu()),
              (QStringList{"Bar - Average", "Bar - Minimum", "Bar - Maximum", "Bar - Delta", "-", "Line - Value",
                           "Line - Delta", "-", "Dot - Value", "Dot - Delta"}));
    // The popup shows the item's pair; the default item calls the line average its value.
    EXPECT_EQ(speed->displayPopupButton()->titleOfSelectedItem(), QStringLiteral("Line - Value"));

    // Elsewhere the average keeps its name.
    auto elsewhere = make(item(PVChartTypeSpeed), kDefaultNib, false);
    // Never viewed: titles come from the display and value types alone, without any controls.
    EXPECT_EQ(elsewhere->titleForDisplayType(PVChartDisplayTypeLine, PVChartValueTypeAverage), QStringLiteral("Line - Average"));
    EXPECT_EQ(speed->titleForDisplayType(PVChartDisplayTypeBar, PVChartValueTypeAverage), QStringLiteral("Bar - Average"));

    // An athlete series offers no bars; the summary charts allow only totals for athlete types.
    auto summary = std::make_shared<TarvikDocumentSummaryPreferences>();
    // Athlete layout against summary preferences, the case where only totals are allowed.
    auto weight = make(item(PVChartTypeAthleteWeight, TarvikChartItemKindAthlete), QStringLiteral("ChartConfigurationAthleteItemView"),
                       false, summary);
    EXPECT_EQ(chartItemMenuRows(*weight->displayTypeMenu()), (QStringList{"Line - Total", "-", "Dot - Total"}));

    // Without dots on offer the dot group is left out.
    auto bare = std::make_shared<TarvikDocumentBaseChartPreferences>();
    // With base preferences the whole menu comes back empty, not just the dot group.
    EXPECT_TRUE(chartItemMenuRows(*make(item(PVChartTypeSpeed), kDefaultNib, false, bare)->displayTypeMenu()).isEmpty());
}

TEST_F(ChartConfigurationItemViewControllerTest, ChoosingAMenuEntrySetsDisplayAndValueTypeAndTheRowsFollow)
{
    const ItemRef speed = item(PVChartTypeSpeed);
    auto controller = make(speed, kDefaultNib, true);
    controller->view();
    // Asserted first because the later checks dereference the slider.
    ASSERT_TRUE(controller->barSplitSlider());
    // The item starts as a line, so the bar split slider is hidden.
    EXPECT_TRUE(controller->barSplitSlider()->isHidden());

    // Index 2 of the menu listed in the first test: Bar - Average, Bar - Minimum, Bar - Maximum.
    controller->displayPopupButton()->chooseItemAtIndex(2); // Bar - Maximum
    EXPECT_EQ(speed->displayType(), PVChartDisplayTypeBar);
    EXPECT_EQ(speed->valueType(), PVChartValueTypeMaximum);
    EXPECT_EQ(controller->displayPopupButton()->titleOfSelectedItem(), QStringLiteral("Bar - Maximum"));
    // The bound rows follow the item through the flags' dependencies.
    EXPECT_FALSE(controller->barSplitSlider()->isHidden());
    EXPECT_TRUE(controller->flags()->smoothingControlsHidden());

    // The value-type index works in the list of the current display type.
    EXPECT_EQ(controller->chartValueTypes().size(), 4);
    // For bars the list is Average, Minimum, Maximum, Delta, so Maximum is 2 and index 3 gives
    // Delta.
    EXPECT_EQ(controller->valueTypeIndex(), 2);
    controller->setValueTypeIndex(3);
    EXPECT_EQ(speed->valueType(), PVChartValueTypeDelta);
    // Index 9 lies outside the four entries and leaves the value type as it was.
    controller->setValueTypeIndex(9);
    EXPECT_EQ(speed->valueType(), PVChartValueTypeDelta);
    controller->setDisplayType(PVChartDisplayTypeLine, PVChartValueTypeMaximum); // no maximum for lines
    // The line list holds only Value and Delta, so Maximum has no index there.
    EXPECT_EQ(controller->valueTypeIndex(), IndexSet::NotFound);
}

TEST_F(ChartConfigurationItemViewControllerTest, TheBarSplitReadsAsLapsDistancesOrTimes)
{
    const ItemRef speed = item(PVChartTypeSpeed, TarvikChartItemKindDefault, PVChartDisplayTypeBar);
    auto controller = make(speed, kDefaultNib);
    controller->view();
    // Held by reference across the loop: the flags read the item's current split index each time
    // rather than a copy taken when the controller was made.
    const ChartConfigurationItemViewFlags& flags = *controller->flags();
    // The number and unit are joined by a hair space, not an ordinary space.
    const QString hairSpace = QString(QChar(0x200A));
    struct Case {
        qint64 index;
        QString text;
    };
    // Indexes into the split values: 0.5, 0.25, 5 and 2 km, then -4, -2 and -1 (laps), and none.
    const Case cases[] = {
        {4, "0.50" + hairSpace + "km"}, {2, "0.25" + hairSpace + "km"}, {9, "5" + hairSpace + "km"},
        {6, "2" + hairSpace + "km"},    {13, "Quarter laps"},           {14, "Half laps"},
        {15, "Laps"},                   {99, "Laps"},
    };
    for (const Case& c : cases) {
        speed->setBarSplitIndex(c.index);
        // The index is streamed so a failure shows which case broke.
        EXPECT_EQ(flags.sliderValueDescription(), c.text) << c.index;
    }
    // The label beside the slider follows the index.
    speed->setBarSplitIndex(14);
    QStringList shown;
    // Only direct subviews are searched, so the label must sit at the top level of the view.
    for (View* view : controller->view()->subviews())
        if (auto* field = dynamic_cast<TextField*>(view))
            shown << field->stringValue();
    EXPECT_TRUE(shown.contains(QStringLiteral("Half laps")));

    // By time: five minutes in the stand-alone verbose form.
    activityPreferences->setChartBasis(PVChartBasisTime);
    speed->setBarSplitIndex(5);
    // Compared with the transformer's own output in stand-alone form, so the test holds whatever
    // the localisation yields for 300 seconds.
    VerboseCompactTimeIntervalValueTransformer standalone;
    standalone.setStandaloneFormat(true);
    EXPECT_EQ(flags.sliderValueDescription(), standalone.stringForTimeInterval(300));
    // Guards against both sides agreeing on an empty string.
    EXPECT_FALSE(flags.sliderValueDescription().isEmpty());

    // Lines have no split text, nor have charts other than the activity chart.
    speed->setDisplayType(PVChartDisplayTypeLine);
    // Null, not merely empty, is how the flags say there is no split text.
    EXPECT_TRUE(flags.sliderValueDescription().isNull());
    const ItemRef bars = item(PVChartTypeSpeed, TarvikChartItemKindDefault, PVChartDisplayTypeBar);
    EXPECT_TRUE(make(bars, kHistoryNib, false, std::make_shared<TarvikDocumentSummaryPreferences>())
                    ->flags()
                    ->sliderValueDescription()
                    .isNull());
}

TEST_F(ChartConfigurationItemViewControllerTest, AxisLimitsBindThroughTheItemControllerUnlessTheSeriesForbidsThem)
{
    const ItemRef heartRate = item(PVChartTypeHeartRate);
    // With y value type 0 this reads back rounded to two decimals, 180.46.
    heartRate->setMaxYAxisValue(180.456);
    auto decimals = make(heartRate, kDefaultNib, false, nullptr, 0);
    decimals->view();
    TextField& minimum = *decimals->yAxisMinValueField();
    TextField& maximum = *decimals->yAxisMaxValueField();
    ASSERT_TRUE(decimals->itemController());
    // The fields bind through this controller, whose content is the item itself, so an edit lands
    // on the item.
    EXPECT_EQ(decimals->itemController()->contentObject(), heartRate);
    EXPECT_TRUE(minimum.isEnabled());
    // An unset limit shows the placeholder rather than a number.
    EXPECT_EQ(minimum.lineEditor()->placeholderText(), QStringLiteral("Auto"));
    EXPECT_EQ(maximum.stringValue(), QStringLiteral("180.46"));

    // A typed limit reaches the item; text that is no number clears it.
    const auto type = [](TextField& field, const QString& text) {
        field.lineEditor()->setText(text);
        field.lineEditor()->textEdited(text);
        return field.commitEditing();
    };
    EXPECT_TRUE(type(minimum, QStringLiteral("95.5")));
    EXPECT_EQ(heartRate->minYAxisValue(), std::optional<double>(95.5));
    // Text that is no number still commits and leaves the limit unset.
    EXPECT_TRUE(type(minimum, QStringLiteral("low")));
    EXPECT_EQ(heartRate->minYAxisValue(), std::nullopt);

    // Whole numbers for y value type 1.
    auto integral = make(heartRate, kDefaultNib, false, nullptr, 1);
    integral->view();
    EXPECT_EQ(integral->yAxisMaxValueField()->stringValue(), QStringLiteral("180"));

    // Y value type 4 cannot be limited: both fields off and unbound.
    auto unlimited = make(heartRate, kDefaultNib, false, nullptr, 4);
    unlimited->view();
    EXPECT_FALSE(unlimited->yAxisMinValueField()->isEnabled());
    EXPECT_FALSE(unlimited->yAxisMaxValueField()->isEnabled());
    // Not only disabled but unbound, so nothing the field holds can reach the item.
    EXPECT_EQ(unlimited->yAxisMaxValueField()->bindingNamed(BindingName::Value), nullptr);
}

TEST_F(ChartConfigurationItemViewControllerTest, TheGearChangeRowGoesWhenNotOfferedAndTheZonesLinkSitsBesideItsBox)
{
    const ItemRef heartRate = item(PVChartTypeHeartRate);
    auto withGears = make(heartRate, kDefaultNib);
    // Set before view() so the layout is built knowing the row is wanted.
    withGears->setShowGearChangeEventCheckBox(true);
    auto withoutGears = make(heartRate, kDefaultNib);
    withGears->view();
    withoutGears->view();
    EXPECT_FALSE(withGears->gearChangeEventsCheckBox()->isHidden());
    EXPECT_TRUE(withoutGears->gearChangeEventsCheckBox()->isHidden());
    // A row's upper edge, taking y to grow upward as these sums assume.
    const auto top = [](const View& view) { return view.frame().y() + view.frame().height(); };
    // The average row sits one row above the gear row, so this distance is one row's height.
    const double rowDistance = top(*withGears->averageCheckBox()) - top(*withGears->gearChangeEventsCheckBox());
    EXPECT_GT(rowDistance, 0);
    // Hiding the gear row shrinks the whole view by exactly that one row.
    EXPECT_DOUBLE_EQ(withoutGears->view()->frame().height(), withGears->view()->frame().height() - rowDistance);
    // The average row closes the gap.
    EXPECT_DOUBLE_EQ(withoutGears->averageCheckBox()->frame().y(), withGears->gearChangeEventsCheckBox()->frame().y());

    // Heart rate has zones: its box and link show, the link 4 points right of the box.
    const Button& box = *withGears->zonesCheckBox();
    EXPECT_FALSE(box.isHidden());
    EXPECT_FALSE(withGears->zonesLinkButton()->isHidden());
    // The link starts 4 points past the box's right edge.
    EXPECT_DOUBLE_EQ(withGears->zonesLinkButton()->frame().x(), box.frame().x() + box.frame().width() + 4);
    // Temperature has none.
    auto temperature = make(item(PVChartTypeTemperature), kDefaultNib);
    temperature->view();
    EXPECT_TRUE(temperature->zonesCheckBox()->isHidden());
    EXPECT_TRUE(temperature->zonesLinkButton()->isHidden());
}

TEST_F(ChartConfigurationItemViewControllerTest, AGearDistributionHidesTheZonesLinkAndItsFirstLegendChoice)
{
    const QString nib = QStringLiteral("ChartConfigurationDistributionItemView");
    auto gears = make(item(PVChartTypeGears, TarvikChartItemKindDistribution), nib);
    auto heartRate = make(item(PVChartTypeHeartRate, TarvikChartItemKindDistribution), nib);
    gears->view();
    heartRate->view();
    // A gear distribution has no zones box at all, only a hidden link.
    EXPECT_FALSE(gears->zonesCheckBox());
    EXPECT_TRUE(gears->zonesLinkButton()->isHidden());
    // Segment 0 is disabled for gears but not for heart rate.
    EXPECT_FALSE(gears->zonesLegendMatrix()->isEnabledForSegment(0));
    EXPECT_TRUE(gears->zonesLegendMatrix()->isEnabledForSegment(1));
    EXPECT_FALSE(heartRate->zonesLinkButton()->isHidden());
    EXPECT_TRUE(heartRate->zonesLegendMatrix()->isEnabledForSegment(0));

    // The legend choice is the item's legend kind.
    heartRate->zonesLegendMatrix()->clickSegment(2);
    // The clicked segment index is stored as the legend kind unchanged.
    EXPECT_EQ(heartRate->configurationItem()->legendKind(), 2);
}

TEST_F(ChartConfigurationItemViewControllerTest, HistoryRowsFollowTheStressTypesAndTheViewShrinksByTheHiddenRows)
{
    auto summary = std::make_shared<TarvikDocumentSummaryPreferences>();
    struct Case {
        int chartType;
        bool groupByHidden;
        bool groupingHidden;
        bool smoothingAndForecastHidden;
    };
    // Distance with group-by shown hides only smoothing and forecast; hiding group-by also hides
    // the grouping row; the stress type hides grouping but keeps smoothing and forecast.
    const Case cases[] = {
        {PVChartTypeDistance, false, false, true},
        {PVChartTypeDistance, true, true, true},
        {PVChartTypeLTS, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chart type " << c.chartType << " group by hidden " << c.groupByHidden);
        auto controller = make(item(c.chartType), kHistoryNib, false, summary);
        // Set before the layout is built, since it decides which rows are removed.
        controller->setGroupByControlsHidden(c.groupByHidden);
        // The layout as built, before the hidden rows are taken out.
        ChartConfigurationItemOutlets built;
        // A separate build into its own outlets gives the layout before any row is removed; the
        // unique_ptr owns that throwaway view.
        std::unique_ptr<View> unadjusted(ChartConfigurationItemInterface::build(*controller, built));
        // Grouping sits above smoothing, so with y growing upward this gap is positive.
        const double groupingToSmoothing =
            built.historyGroupingLabel->frame().y() - built.historySmoothingLabel->frame().y();
        const double smoothingToForecast =
            built.historySmoothingLabel->frame().y() - built.historyForecastLabel->frame().y();

        controller->view();
        EXPECT_EQ(controller->historyGroupingLabel()->isHidden(), c.groupingHidden);
        EXPECT_EQ(controller->historySmoothingSlider()->isHidden(), c.smoothingAndForecastHidden);
        EXPECT_EQ(controller->historyForecastField()->isHidden(), c.smoothingAndForecastHidden);
        // Grouping takes one gap and smoothing with forecast two equal gaps: a 300-point layout
        // with gaps 30 and 28 expects 244 for distance and 214 with group-by hidden.
        double expected = unadjusted->frame().height();
        if (c.groupingHidden)
            expected -= groupingToSmoothing;
        if (c.smoothingAndForecastHidden)
            expected -= 2 * smoothingToForecast;
        EXPECT_DOUBLE_EQ(controller->view()->frame().height(), expected);
        // Rows above the hidden ones keep their place below the top edge.
        EXPECT_DOUBLE_EQ(controller->view()->frame().height() - controller->displayPopupButton()->frame().y(),
                         unadjusted->frame().height() - built.displayPopupButton->frame().y());
    }
}

TEST_F(ChartConfigurationItemViewControllerTest, TheForecastDaysReadWithTheirUnitWordOnlyForStressItems)
{
    const ItemRef stress = item(PVChartTypeSTS);
    // Never viewed: the forecast text comes from the flags alone.
    auto controller = make(stress, kHistoryNib, false, std::make_shared<TarvikDocumentSummaryPreferences>());
    // Zero uses the localised zero-days word, 1 and -1 the singular, 7 the plural.
    const std::pair<qint64, QString> cases[] = {{0, localized(QStringLiteral("UNIT:zero-days"))},
                                                {1, QStringLiteral("day")},
                                                {-1, QStringLiteral("day")},
                                                {7, QStringLiteral("days")}};
    for (const auto& [days, word] : cases) {
        stress->setForecastDays(days);
        EXPECT_EQ(controller->flags()->historyForecastDaysDescription(), word) << days;
    }
    // A distance item is no stress item, so it gets a null string.
    EXPECT_TRUE(make(item(PVChartTypeDistance), kHistoryNib)->flags()->historyForecastDaysDescription().isNull());
}

TEST_F(ChartConfigurationItemViewControllerTest, BestsAndSwimFlagsAndTheRemoveButton)
{
    const QString bestsNib = QStringLiteral("ChartConfigurationBestsItemView");
    auto duration = make(item(PVChartTypeBestDuration, TarvikChartItemKindBests), bestsNib);
    auto power = make(item(PVChartTypeBestPower, TarvikChartItemKindBests), bestsNib);
    // Best duration shows the option-less label and hides the basis controls; best power does the
    // reverse.
    EXPECT_FALSE(duration->flags()->optionLessConfiguringItemLabelHidden());
    EXPECT_TRUE(duration->flags()->bestsBasisConfigurationHidden());
    EXPECT_TRUE(power->flags()->optionLessConfiguringItemLabelHidden());
    EXPECT_FALSE(power->flags()->bestsBasisConfigurationHidden());

    // Every layout builds; the remove button hides when asked to.
    for (const char* nib : {"ChartConfigurationDefaultItemView", "ChartConfigurationHistoryItemView",
                            "ChartConfigurationDistributionItemView", "ChartConfigurationHistoryDistributionItemView",
                            "ChartConfigurationBestsItemView", "ChartConfigurationHistoryBestsItemView",
                            "ChartConfigurationSwimItemView", "ChartConfigurationAthleteItemView"}) {
        auto shown = make(item(PVChartTypeHeartRate), QString::fromLatin1(nib));
        ASSERT_TRUE(shown->view()) << nib;
        ASSERT_TRUE(shown->removeButton()) << nib;
        EXPECT_FALSE(shown->removeButton()->isHidden()) << nib;
        // A height above 60 shows the layout really produced rows.
        EXPECT_GT(shown->view()->frame().height(), 60) << nib;
    }
    auto series = std::make_shared<QZChartSeries>();
    // Built directly, with true as the fifth argument to hide the remove button.
    ChartConfigurationItemViewController hidden(series, item(PVChartTypeHeartRate), activityPreferences, zones, true,
                                                false, kDefaultNib);
    // Before view() the button may not exist yet, so either null or hidden passes.
    EXPECT_TRUE(hidden.removeButton() == nullptr || hidden.removeButton()->isHidden());
    hidden.view();
    // Once the view is loaded the button exists and is hidden.
    EXPECT_TRUE(hidden.removeButton()->isHidden());
}

} // namespace

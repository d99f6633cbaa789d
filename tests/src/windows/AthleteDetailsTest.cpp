/*
 * Checks the athlete details form: its chart preferences, hiding the chart without a log, the
 * one-year chart limit, chart rebuilds on edits and unit changes, picture commands, the mini form
 * and the popover tint. Each test builds its controller through open(), which records the form's
 * own height and header edge and then puts the view in a window. The controller is a counting
 * subclass that tallies chart rebuilds. TearDown calls tearDown() on the controller before
 * releasing it and the window.
 */
#include "AthleteTestSupport.h"

#include "src/charts/ChartViewManagementController.h"
#include "src/windows/AthleteDetailsViewController.h"
#include "src/windows/AthleteDetailsViewControllerPreferences.h"
#include "src/windows/AthleteDetailsWindowController.h"

#include "framework/chart/QZChartView.h"
#include "framework/common/ChartTypes.h"
#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

// Counts the chart rebuilds.
class CountingAthleteDetailsViewController : public AthleteDetailsViewController {
public:
    using AthleteDetailsViewController::AthleteDetailsViewController;
    // Counts each rebuild and then runs the real one, so the chart still draws.
    void updateWeightHistoryGraph() override
    {
        ++graphUpdates;
        AthleteDetailsViewController::updateWeightHistoryGraph();
    }
    int graphUpdates = 0;
};

class AthleteDetailsTest : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        // The controller is torn down before it is released, and open() may have been called again
        // in between.
        if (details)
            details->tearDown();
        details.reset();
        window.reset();
        UiTest::TearDown();
    }
    CountingAthleteDetailsViewController& open(const QString& form = AthleteDetailsViewController::kFullFormName)
    {
        details = std::make_shared<CountingAthleteDetailsViewController>(form, fixture.data);
        // The form's own height, before a window fits it to its content area.
        formHeight = details->view()->frame().height();
        topEdgeOfHeader = details->topViewContainer()->frame().bottom();
        window = std::make_unique<Window>(QRectF(100, 100, 400, 600));
        window->setContentView(details->view());
        return *details;
    }

    // The clock is set one day after the last log entry, so every entry lies in the past.
    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData fixture;
    std::shared_ptr<CountingAthleteDetailsViewController> details;
    std::unique_ptr<Window> window;
    double formHeight = 0;
    double topEdgeOfHeader = 0;
};

} // namespace

TEST_F(AthleteDetailsTest, TheChartPreferencesHoldWeightBMIAndHeartRateAsLines)
{
    const auto preferences = AthleteDetailsViewControllerPreferences::make();
    const auto configuration = preferences->variableConfiguration()->activeConfiguration();
    ASSERT_TRUE(configuration);
    QList<int> types;
    for (const auto& item : configuration->chartConfiguration()->items()) {
        types << int(item->chartType());
        EXPECT_EQ(item->kind(), TarvikChartItemKindAthlete);
        EXPECT_EQ(item->valueType(), PVChartValueTypeTotal);
        EXPECT_EQ(item->displayType(), PVChartDisplayTypeLine);
    }
    // Exactly three items, in this order: weight, BMI and heart rate.
    EXPECT_EQ(types, (QList<int>{PVChartTypeAthleteWeight, PVChartTypeAthleteBMI, PVChartTypeAthleteHR}));
}

TEST_F(AthleteDetailsTest, WithoutLogEntriesTheChartIsHiddenAndTheViewShorter)
{
    open();
    const double withoutLog = formHeight;
    EXPECT_TRUE(details->chart()->isHidden());
    EXPECT_TRUE(details->chartDescriptionLabel()->isHidden());
    EXPECT_TRUE(details->chartLimitLabel()->isHidden());
    EXPECT_TRUE(details->chart()->allSeries().empty());
    // The header stays on top of the shorter form.
    EXPECT_EQ(topEdgeOfHeader, withoutLog);
    details->tearDown();

    fixture.addEntry(0, 80.0);
    open();
    EXPECT_FALSE(details->chart()->isHidden());
    EXPECT_FALSE(details->chartDescriptionLabel()->isHidden());
    EXPECT_EQ(topEdgeOfHeader, formHeight);
    const double chartToDone = details->chart()->frame().bottom() - details->doneButton()->frame().bottom();
    EXPECT_GT(chartToDone, 100.0);
    // The form without a log is shorter by exactly the distance between the chart's bottom and the
    // Done button's bottom.
    EXPECT_EQ(withoutLog, formHeight - chartToDone);
}

TEST_F(AthleteDetailsTest, TheChartShowsTheLastYearAndSaysWhenItLeftOlderEntriesOut)
{
    struct Case {
        int weeks;
        bool undatedEntry;
        qsizetype charted;
        bool limited;
    };
    // 53 weeks reach back 364 days: all in; 60 weeks leave the first seven out; an entry
    // without a date (a damaged archive) cannot be placed and stays out too.
    for (const Case& test : {Case{53, false, 53, false}, Case{60, false, 53, true}, Case{1, true, 1, true}}) {
        // The fixture is reused on each pass, so the history is emptied before the next log is
        // added.
        fixture.athlete->setWeightHistory({});
        fixture.addLongLog(test.weeks);
        if (test.undatedEntry)
            fixture.athlete->appendToWeightHistory(std::make_shared<TarvikAthleteWeightHistoryItem>(std::nullopt));
        CountingAthleteDetailsViewController& controller = open();
        const auto& charted = controller.chartManagementController()->athleteHistory();
        EXPECT_EQ(charted.size(), test.charted) << test.weeks;
        EXPECT_EQ(controller.chartLimitLabel()->isHidden(), !test.limited) << test.weeks;
        // Weight, BMI and heart rate, drawn by the chart manager.
        EXPECT_EQ(controller.chart()->allSeries().size(), 3u) << test.weeks;
        // The oldest charted entry lies within the charted interval, counted back from the last
        // entry.
        EXPECT_GE(*charted.first()->date(), Date(AthleteTestData::kLastEntry - AthleteDetailsViewController::kChartedHistoryInterval));
        controller.tearDown();
    }
}

TEST_F(AthleteDetailsTest, SettingACurrentValueUpdatesTheChartOnce)
{
    fixture.addLongLog(10);
    CountingAthleteDetailsViewController& controller = open();
    // Reset so the count ignores the rebuilds done while opening.
    controller.graphUpdates = 0;
    // As the weight field writes it: a new entry for today joins the log.
    controller.setValueForKey(79.5, QStringLiteral("currentWeight"));
    EXPECT_EQ(controller.graphUpdates, 1);
    EXPECT_DOUBLE_EQ(fixture.athlete->currentWeight().toDouble(), 79.5);
    EXPECT_EQ(controller.weightField()->stringValue(), QStringLiteral("79.5"));
    controller.setValueForKey(48.4, QStringLiteral("currentRestingHeartrate"));
    EXPECT_EQ(controller.graphUpdates, 2);
    // Stored as a whole number: 48.4 becomes 48.
    EXPECT_TRUE(fixture.athlete->currentRestingHeartrate().isInteger());
    EXPECT_EQ(fixture.athlete->currentRestingHeartrate().toInteger(), 48);
    // The size changes the BMI series.
    controller.setValueForKey(1.82, QStringLiteral("size"));
    EXPECT_EQ(controller.graphUpdates, 3);
}

TEST_F(AthleteDetailsTest, SwitchingToPoundsRelabelsTheWeightAndRedraws)
{
    fixture.addLongLog(4);
    CountingAthleteDetailsViewController& controller = open();
    EXPECT_EQ(controller.weightTitleLabel()->stringValue(), QStringLiteral("Weight (kg)"));
    EXPECT_EQ(controller.weightField()->stringValue(), QStringLiteral("77.8"));
    controller.graphUpdates = 0;
    AppPreferences::sharedPreferences().setMetricUnitsForWeight(false);
    EXPECT_EQ(controller.weightColumnTitle(), QStringLiteral("Weight (lbs)"));
    EXPECT_EQ(controller.weightTitleLabel()->stringValue(), QStringLiteral("Weight (lbs)"));
    EXPECT_EQ(controller.graphUpdates, 1);
    // The same 77.8 kg shown in pounds: 77.8 × 2.2046 ≈ 171.5.
    EXPECT_EQ(controller.weightField()->stringValue(), QStringLiteral("171.5"));
}

TEST_F(AthleteDetailsTest, TheUserPictureCommandBeepsWithoutAnAccountPictureAndTakesOneWhenThere)
{
    const Image own = AthleteTestData::filledImage(Qt::blue);
    fixture.athlete->setPicture(own);
    CountingAthleteDetailsViewController& controller = open();
    // The baseline count, so the test checks only the beeps this test causes.
    const int beeps = beepCount();
    // With no account picture yet, the command beeps and the athlete keeps the blue picture.
    controller.setAthletePictureToUserPicture();
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(fixture.athlete->picture().bitmap().pixelColor(4, 4), QColor(Qt::blue));

    fixture.writeAccountPicture(Qt::green);
    // Now that an account picture exists, the command takes it without beeping.
    controller.setAthletePictureToUserPicture();
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(fixture.athlete->picture().bitmap().pixelColor(4, 4), QColor(Qt::green));
    // The header follows the picture, the border its inverse.
    EXPECT_EQ(controller.topContainerViewColor().toQColor(), QColor(Qt::green));
    EXPECT_EQ(controller.athleteImageView()->image().bitmap().pixelColor(4, 4), QColor(Qt::green));

    MenuItem clear(QStringLiteral("Clear"), QStringLiteral("clearPicture:"));
    // Clear is enabled only while the athlete has a picture.
    EXPECT_TRUE(controller.validateMenuItem(clear));
    controller.clearPicture();
    EXPECT_TRUE(fixture.athlete->picture().isNull());
    EXPECT_FALSE(controller.validateMenuItem(clear));
    // With the picture gone the image view shows its hint.
    EXPECT_FALSE(controller.athleteImageView()->imageHint().isEmpty());
    // A drop that is no image changes nothing.
    controller.QZBorderedImageViewDidReceiveDroppedImage(*controller.athleteImageView(), Image());
    EXPECT_EQ(beepCount(), beeps + 2);
    EXPECT_TRUE(fixture.athlete->picture().isNull());
}

TEST_F(AthleteDetailsTest, TheHeadingFollowsTheNameAndTheMiniFormHasNoChart)
{
    CountingAthleteDetailsViewController& controller = open(AthleteDetailsViewController::kMiniFormName);
    // The mini form has neither a chart nor a Done button.
    EXPECT_EQ(controller.chart(), nullptr);
    EXPECT_EQ(controller.doneButton(), nullptr);
    EXPECT_EQ(controller.headingLabel()->stringValue(), QStringLiteral("About Me"));
    fixture.athlete->setName(QStringLiteral("Ingrid"));
    EXPECT_EQ(controller.headingLabel()->stringValue(), QStringLiteral("About Ingrid"));
    EXPECT_EQ(controller.athleteNameField()->stringValue(), QStringLiteral("Ingrid"));
    // After the popover ended the athlete is let go and no longer followed.
    controller.disconnectObject();
    EXPECT_EQ(controller.athlete(), nullptr);
    EXPECT_FALSE(controller.isObservingAthlete());
    fixture.athlete->setName(QStringLiteral("Kari"));
    EXPECT_EQ(controller.headingLabel()->stringValue(), QStringLiteral("About Ingrid"));
}

TEST_F(AthleteDetailsTest, ThePopoverTintsItsBackgroundWithTheHeaderColour)
{
    fixture.athlete->setPicture(AthleteTestData::filledImage(QColor(200, 40, 40)));
    Window parent(QRectF(100, 100, 600, 600));
    AthleteDetailsWindowController popover(fixture.data, &parent, QRectF(200, 500, 40, 20));
    popover.viewController()->view();
    View* top = nullptr;
    Color colour;
    // The top view and colour come back through the out parameters. The colour follows the
    // athlete's picture, as the header does.
    ASSERT_TRUE(popover.wantsBackgroundViewColorizationWithTopView(top, colour));
    EXPECT_EQ(top, popover.detailsController()->topContainerView());
    EXPECT_EQ(colour.toQColor(), QColor(200, 40, 40));
}

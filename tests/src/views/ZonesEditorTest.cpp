/*
 * Tests the zones editor. A ZonesViewController shows a TarvikDocumentZones set as a
 * QZValueRangesView bar in a window, and an EventSimulator clicks and drags that bar with real
 * mouse events. settle() flushes transactions, drains the main queue, advances the manual clock
 * and runs animation frames so that layout and animations finish. ZonesNotificationLog records the
 * configuration's start, finish and change notifications, to count them per chart type. The
 * fixture fixes "today" and places two athlete log entries around it. Other tests cover the zones
 * sheet, the chart popover and damaged zone sets.
 */
#include "ViewsTestDocument.h"

#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/views/ZonesEditorWindowController.h"
#include "src/views/ZonesViewController.h"

#include "framework/common/ChartTypes.h"
#include "framework/controls/QZValueRangesView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QLineEdit>
#include <cmath>

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Forty days after the document's first activity day. SetUp places log entries 400 and 10 days
// before this date.
constexpr double kZonesTestToday = ViewsTestDocument::kFirstDay + 40 * 86400.0;

// Every editing notification of one variable configuration, as "kind:chart type".
class ZonesNotificationLog {
public:
    // Observes the three editing notifications posted by this configuration. Each entry is
    // "kind:type": "change:6" for a heart-rate set, "start:0" for the speed set, or "-" when the
    // userInfo has no zones.
    explicit ZonesNotificationLog(const TarvikDocumentVariableConfiguration* configuration)
    {
        const std::pair<QString, const char*> names[] = {{kTarvikDocumentZonesWillStartEditingZonesNotificationName, "start"},
                                                          {kTarvikDocumentZonesDidFinishEditingZonesNotificationName, "finish"},
                                                          {kTarvikDocumentZonesDidChangeZonesNotificationName, "change"}};
        for (const auto& [name, kind] : names) {
            const QString label = QString::fromLatin1(kind);
            m_observations.push_back(NotificationCenter::defaultCenter().observe(
                name, configuration, [this, label](const Notification& notification) {
                    // The changed zones arrive as an object under the userInfo key. A missing or
                    // different object makes the cast null, which is logged as "-".
                    const auto zones = std::dynamic_pointer_cast<TarvikDocumentZones>(
                        notification.userInfo.value(kTarvikDocumentZonesChangedZonesNotificationUserinfoKey).value<ObjectRef>());
                    entries << label + QStringLiteral(":") + (zones ? QString::number(zones->type()) : QStringLiteral("-"));
                }));
        }
    }
    // Counts exact matches only, so "change:6" does not count changes to other chart types.
    qsizetype count(const QString& entry) const { return entries.count(entry); }
    QStringList entries;

private:
    // The observations are held for as long as the log exists.
    std::vector<NotificationObservation> m_observations;
};

class ZonesEditorTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The log: an old entry and a newer one that "today" falls back to by best guess.
        TarvikAthlete& athlete = *doc.data->athlete();
        // The heart-rate conversion test expects percentages to be turned into beats using 190,
        // the newer entry's value, not the older entry's 200.
        athlete.addItemToHistoryForDate(Date(kZonesTestToday - 400 * 86400.0), 72, 60, 200, {}, false);
        athlete.addItemToHistoryForDate(Date(kZonesTestToday - 10 * 86400.0), 70, 50, 190, {}, false);
    }
    void TearDown() override
    {
        // Settles before tearing down, so queued main-queue work and animations run while the
        // editor and the document still exist.
        settle();
        UiTest::TearDown();
    }
    TarvikDocumentVariableConfiguration::Ref configuration() const
    {
        return doc.data->preferences()->variableConfiguration();
    }
    TarvikDocumentZones::Ref defaultZones(int type) const
    {
        return configuration()->defaultConfiguration()->zonesConfiguration()->zonesForChartType(type);
    }
    // A zones editor of the sheet's kind in a window of its own.
    ZonesViewController& showEditor(const TarvikDocumentZones::Ref& zones)
    {
        // The ranges-view kind is the one the sheet uses, with its name editor. The view is sized
        // to the 640×160 window.
        editor = std::make_unique<ZonesViewController>(ZonesViewController::kRangesViewNibName, doc.data->athlete(), zones,
                                                       configuration());
        View* view = editor->view();
        view->setFrame(QRectF(0, 0, 640, 160));
        window.contentView()->addSubview(view);
        window.makeKeyAndOrderFront();
        // Settling lays out the bar, so divider and range positions can be measured right after
        // this returns.
        settle();
        return *editor;
    }
    // Four rounds of drain, 0.6 s clock advance and one animation frame: 2.4 s in all. A final
    // drain catches work queued by the last frame.
    void settle()
    {
        Transaction::flush();
        for (int i = 0; i < 4; ++i) {
            MainQueue::drain();
            clock.advance(0.6);
            TimedAnimation::runFrame();
        }
        MainQueue::drain();
    }
    QZValueRangesView& bar() const { return *editor->valueRangesView(); }
    // Converts from bar coordinates into the window coordinates that the EventSimulator's mouse
    // events take.
    QPointF inWindow(QPointF point) const { return bar().convertPointToView(point, nullptr); }
    QPointF dividerCentre(size_t index) const
    {
        return inWindow(bar().controller().dividers().at(index)->layerFrame().center());
    }
    // The middle of a range with both bounds, on the bar.
    QPointF rangeCentre(size_t index) const
    {
        const auto& ranges = editor->valueRanges();
        // The midpoint between this range's upper bound and the one before it. With bounds 120 and
        // 140, for example, the click lands at 130. The index must be at least 1, and the range
        // must have a finite bound, so the open top range cannot be used.
        const double value = (ranges.at(index)->maxValue() + ranges.at(index - 1)->maxValue()) / 2;
        const QZValueRangesViewController& controller = bar().controller();
        // The point is placed at the value's horizontal offset inside the bar's content area, at
        // half its height.
        return inWindow(QPointF(controller.contentRect().x() + controller.offsetForRangeValue(value),
                                controller.contentRect().center().y()));
    }
    // The stored upper bounds in zone order, including the top zone's stored bound, which the bar
    // shows as open.
    std::vector<double> bounds(const TarvikDocumentZones& zones) const
    {
        std::vector<double> values;
        for (const auto& zone : zones.items())
            values.push_back(zone->maxValue());
        return values;
    }

    // Members are built in declaration order, so the manual clock exists before the document and
    // the window.
    ScopedManualClock clock{Date(kZonesTestToday)};
    ViewsTestDocument doc;
    Window window{QRectF(100, 100, 640, 160)};
    // Bound to the window declared above it, so the window must be built first.
    EventSimulator input{window};
    std::unique_ptr<ZonesViewController> editor;
};

} // namespace

TEST_F(ZonesEditorTest, DraggedBoundsReachTheZonesWithOneChangeNotificationEachAndColoursWithNone)
{
    const auto zones = defaultZones(PVChartTypeHeartRate);
    zones->setNumberOfZones(5);
    ZonesViewController& shown = showEditor(zones);
    ZonesNotificationLog log(configuration().get());
    ASSERT_EQ(shown.valueRanges().size(), 5u);
    // The bar shows the top zone as open upwards (NaN), while the stored set keeps a finite bound.
    EXPECT_TRUE(std::isnan(shown.valueRanges().back()->maxValue())); // the top zone is open upwards
    EXPECT_FALSE(std::isnan(zones->items().at(4)->maxValue()));      // while keeping its stored bound
    EXPECT_DOUBLE_EQ(shown.valueRanges().at(1)->maxValue(), zones->items().at(1)->maxValue());

    int boundChanges = 0;
    const auto& range = shown.valueRanges().at(1);
    // Counts every change to this range's upper bound, to compare with the number of change
    // notifications.
    KeyValueObservation counting = range->observe(QStringLiteral("maxValue"), ObservingOptionNew,
                                                   [&](const KeyValueChange&) { ++boundChanges; });
    const double before = zones->items().at(1)->maxValue();
    QPointF point = dividerCentre(1);
    input.mouseDown(point);
    // Three 12 px drag steps. After each one the stored bound must already equal the bar's bound,
    // without waiting for mouse-up.
    for (int step = 0; step < 3; ++step) {
        point.rx() += 12;
        input.mouseDragged(point);
        EXPECT_DOUBLE_EQ(zones->items().at(1)->maxValue(), range->maxValue()) << step; // at once, not on release
    }
    input.mouseUp(point);
    EXPECT_GT(zones->items().at(1)->maxValue(), before);
    EXPECT_GE(boundChanges, 3);
    // Each bound change posts exactly one heart-rate change notification and nothing else.
    EXPECT_EQ(log.count(QStringLiteral("change:6")), boundChanges);
    EXPECT_EQ(log.entries.size(), boundChanges);

    log.entries.clear();
    // Changing a colour reaches the stored zone but posts no change notification.
    range->setColor(Color::calibratedRGB(0.1, 0.2, 0.9));
    EXPECT_EQ(zones->items().at(1)->color(), Color::calibratedRGB(0.1, 0.2, 0.9));
    EXPECT_TRUE(log.entries.isEmpty());
}

TEST_F(ZonesEditorTest, HeartRateOptionsConvertWithTodaysLogValuesAndShowTheOptionEverywhere)
{
    const auto zones = defaultZones(PVChartTypeHeartRate);
    zones->setNumberOfZones(5);
    // A new heart-rate set starts with bounds as fractions of the maximum.
    ASSERT_EQ(zones->zonesOptions(), TarvikZonesOptionPercentOfMaximum);
    ZonesViewController& shown = showEditor(zones);
    EXPECT_FALSE(shown.heartRateSettingsHidden());
    EXPECT_FALSE(shown.heartRateSettingsView()->isHidden());
    EXPECT_EQ(shown.optionMatrix()->selectedSegment(), 0);
    const std::vector<double> fractions = bounds(*zones);

    // Switching to absolute turns each fraction into beats using today's 190. For example, a
    // fraction of 0.8 becomes 152. The 0.5 tolerance allows for whole beats.
    shown.optionMatrix()->clickSegment(TarvikZonesOptionAbsolute);
    EXPECT_EQ(zones->zonesOptions(), TarvikZonesOptionAbsolute);
    for (size_t i = 0; i < fractions.size(); ++i)
        EXPECT_NEAR(zones->items().at(int(i))->maxValue(), fractions[i] * 190, 0.5) << i; // whole beats, not of 200
    // The bar's first bound must match the converted value, which shows the bar was rebuilt from
    // the set.
    EXPECT_EQ(shown.valueRanges().at(0)->maxValue(), zones->items().at(0)->maxValue()); // the bar was rebuilt
    EXPECT_EQ(shown.optionMatrix()->selectedSegment(), int(TarvikZonesOptionAbsolute));
    QStringList checked;
    // Every item of the options menu must validate, and only the absolute option's item may be
    // checked.
    for (const auto& item : shown.heartRateOptionsMenu()->items()) {
        EXPECT_TRUE(shown.validateMenuItem(*item));
        if (item->state() == ControlStateValueOn)
            checked << item->action();
    }
    EXPECT_EQ(checked, QStringList{QStringLiteral("setAbsoluteHRZonesOption:")});

    // The menu's way back; then a set of another type hides the options.
    shown.setPercentHRMaxZonesOption();
    EXPECT_EQ(shown.optionMatrix()->selectedSegment(), 0);
    for (size_t i = 0; i < fractions.size(); ++i)
        EXPECT_NEAR(zones->items().at(int(i))->maxValue(), fractions[i], 0.5 / 190) << i; // whole beats between
    // Heart-rate options apply only to heart-rate sets, so a power set hides them.
    shown.setZones(defaultZones(PVChartTypePower));
    EXPECT_TRUE(shown.heartRateSettingsHidden());
    EXPECT_TRUE(shown.heartRateSettingsView()->isHidden());
}

// With no log entries there is no maximum heart rate to convert with. The bounds still become beat
// values above 10, not fractions.
TEST_F(ZonesEditorTest, AnEmptyAthleteLogMakesTheOptionChangeFallBackToDefaultBounds)
{
    TarvikAthlete& athlete = *doc.data->athlete();
    const TarvikAthlete::ItemList entries = athlete.weightHistory();
    athlete.removeWeightHistoryItems(entries);
    ASSERT_EQ(athlete.countOfWeightHistory(), 0);
    const auto zones = defaultZones(PVChartTypeHeartRate);
    ZonesViewController& shown = showEditor(zones);
    shown.setAbsoluteHRZonesOption();
    EXPECT_EQ(zones->zonesOptions(), TarvikZonesOptionAbsolute);
    ASSERT_FALSE(shown.valueRanges().empty());
    EXPECT_GT(shown.valueRanges().front()->maxValue(), 10.0); // beats per minute, not fractions
}

// Clicking the centre of a range opens its name editor. A press on a divider counts as a click
// outside every range and commits the typed name to both the zone and the bar before closing the
// editor.
TEST_F(ZonesEditorTest, ClickingOutsideTheRangesWhileNamingKeepsTheTypedName)
{
    const auto zones = defaultZones(PVChartTypePower);
    zones->setNumberOfZones(5);
    ZonesViewController& shown = showEditor(zones);
    ASSERT_TRUE(shown.zoneNameEditorContainer()->isHidden());
    input.mouseDown(rangeCentre(2));
    input.mouseUp(rangeCentre(2));
    ASSERT_EQ(shown.nameEditingZone(), zones->items().at(2));
    EXPECT_FALSE(shown.zoneNameEditorContainer()->isHidden());
    EXPECT_EQ(shown.zoneNameField()->stringValue(), zones->items().at(2)->name());

    QLineEdit* line = shown.zoneNameField()->lineEditor();
    line->setText(QStringLiteral("Threshold"));
    // textEdited is emitted by hand, because setText alone does not emit it.
    Q_EMIT line->textEdited(line->text());
    input.mouseDown(dividerCentre(0)); // a press on a divider is a click outside every range
    input.mouseUp(dividerCentre(0));
    EXPECT_EQ(zones->items().at(2)->name(), QStringLiteral("Threshold"));
    EXPECT_EQ(shown.valueRanges().at(2)->name(), QStringLiteral("Threshold"));
    EXPECT_EQ(shown.nameEditingZone(), nullptr);
    EXPECT_TRUE(shown.zoneNameEditorContainer()->isHidden());
}

// The sheet begins editing its first set, the speed set. Choosing another set finishes the old one
// and starts the new one. The zone count is held at three or more, and the heading names the
// configuration in use.
TEST_F(ZonesEditorTest, TheSheetSwitchesSetsKeepsThreeZonesAtLeastAndNamesItsConfiguration)
{
    const auto& run = doc.activities[0];
    ZonesEditorWindowController sheet(doc.data, run);
    ZonesNotificationLog log(configuration().get());
    ASSERT_TRUE(sheet.window());
    EXPECT_EQ(sheet.heading(), QStringLiteral("Zones"));
    EXPECT_EQ(sheet.headingField()->stringValue(), QStringLiteral("Zones"));
    EXPECT_EQ(log.entries, QStringList{QStringLiteral("start:0")}); // the first set, speed

    const qsizetype heartRate = sheet.zonesPreferences()->zones().indexOf(defaultZones(PVChartTypeHeartRate));
    ASSERT_GE(heartRate, 0);
    sheet.zonesController()->setSelectionIndex(heartRate);
    EXPECT_EQ(log.entries, (QStringList{QStringLiteral("start:0"), QStringLiteral("finish:0"), QStringLiteral("start:6")}));
    const auto zones = sheet.zonesViewController()->zones();
    ASSERT_EQ(zones->type(), PVChartTypeHeartRate);

    // A slider value of 2 is raised to 3, and the set, the label, the slider and the bar all end
    // up at 3.
    sheet.numberOfZonesSlider()->setDoubleValue(2);
    sheet.numberOfZonesChanged();
    EXPECT_EQ(zones->numberOfZones(), 3);
    EXPECT_EQ(sheet.numberOfZonesLabel()->integerValue(), 3);
    EXPECT_EQ(sheet.numberOfZonesSlider()->integerValue(), 3);
    EXPECT_EQ(sheet.zonesViewController()->valueRanges().size(), 3u);

    // A configuration of the run's category, then of its type.
    configuration()->makeConfigurationForActivity(run.get(), TarvikConfigurationKindCategory);
    ZonesEditorWindowController category(doc.data, run);
    EXPECT_TRUE(category.heading().startsWith(QStringLiteral("Zones for Category"))) << category.heading().toStdString();
    configuration()->makeConfigurationForActivity(run.get(), TarvikConfigurationKindActivityType);
    ZonesEditorWindowController type(doc.data, run);
    EXPECT_EQ(type.heading(), QStringLiteral("Zones for “Running” Activities"));
    EXPECT_NE(type.zonesPreferences(), configuration()->defaultConfiguration()->zonesConfiguration());
}

// The screenshot: the sheet on a heart-rate set of five zones.
TEST_F(ZonesEditorTest, Screenshot)
{
    ZonesEditorWindowController sheet(doc.data, doc.activities[0]);
    Window* shown = sheet.window();
    const auto zones = defaultZones(PVChartTypeHeartRate);
    zones->setNumberOfZones(5);
    sheet.zonesController()->setSelectionIndex(sheet.zonesPreferences()->zones().indexOf(zones));
    shown->makeKeyAndOrderFront();
    settle();
    const QImage image = shown->widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("views-zones-editor"))));
}

// The chart popover is made through makeZonesPopover. This popover kind has no name editor and
// hides the heart-rate settings. Releasing the popover ends editing, which posts finish:0.
TEST_F(ZonesEditorTest, TheChartPopoverShowsItsSetInNauticalTextsAndEndsEditingWhenItGoes)
{
    const auto zones = defaultZones(PVChartTypeSpeed);
    ZonesNotificationLog log(configuration().get());
    std::unique_ptr<QZShapeWindowViewController> made = makeZonesPopover(
        ZonesViewController::kChartConfigurationViewNibName, doc.data->athlete(), zones, configuration(), true);
    auto* popover = dynamic_cast<ZonesViewController*>(made.get());
    ASSERT_NE(popover, nullptr);
    popover->view();
    EXPECT_EQ(popover->headingField()->stringValue(), QStringLiteral("Speed Zones"));
    EXPECT_EQ(popover->zoneNameEditorContainer(), nullptr);
    EXPECT_TRUE(popover->heartRateSettingsView()->isHidden());
    EXPECT_EQ(log.entries, QStringList{QStringLiteral("start:0")});

    // A click on a zone without a name editor changes nothing; texts follow the unit choice.
    QZValueRange& range = *popover->valueRanges().at(1);
    // Without a name editor, a range click starts no naming.
    popover->QZValueRangesViewDidClickRange(*popover->valueRangesView(), &range);
    EXPECT_EQ(popover->nameEditingZone(), nullptr);
    // The range text depends on the nautical choice: turning it off must change the text. The
    // nautical text equals the set's own nautical description of the bound.
    const QString nautical = popover->QZValueRangesViewNeedsTextForRange(*popover->valueRangesView(), range);
    popover->setUseNauticalUnits(false);
    const QString plain = popover->QZValueRangesViewNeedsTextForRange(*popover->valueRangesView(), range);
    EXPECT_NE(nautical, plain);
    EXPECT_EQ(nautical, zones->descriptionOfValue(range.maxValue(), TarvikZonesTextNautical));

    made.reset();
    EXPECT_EQ(log.entries, (QStringList{QStringLiteral("start:0"), QStringLiteral("finish:0")}));
}

// Stored settings come as they are: two zones with their bounds the wrong way round, or none.
TEST_F(ZonesEditorTest, DamagedZoneSetsAreShownAndDraggedWithoutHarm)
{
    // Two stored zones whose bounds fall, 300 then 150. The bar still shows them with the top
    // open. Dragging the first divider writes only the first zone, so the second keeps 150.
    auto zones = std::make_shared<TarvikDocumentZones>(PVChartTypePower);
    TarvikDocumentZones::ZoneList items;
    for (const double bound : {300.0, 150.0}) {
        items << TarvikDocumentZone::zoneWithName(QStringLiteral("Z"), bound, Color::calibratedRGB(0.5, 0.5, 0.5), zones.get());
        items.last()->setIndex(items.size() - 1);
    }
    zones->setItems(items);
    ZonesViewController& shown = showEditor(zones);
    ASSERT_EQ(shown.valueRanges().size(), 2u);
    EXPECT_TRUE(std::isnan(shown.valueRanges().back()->maxValue()));
    const QPointF start = dividerCentre(0);
    input.mouseDown(start);
    input.mouseDragged(start + QPointF(30, 0));
    input.mouseUp(start + QPointF(30, 0));
    EXPECT_EQ(zones->items().at(0)->maxValue(), shown.valueRanges().at(0)->maxValue());
    EXPECT_EQ(zones->items().at(1)->maxValue(), 150.0);

    // A set with no zones leaves the bar with no ranges.
    shown.setZones(std::make_shared<TarvikDocumentZones>(PVChartTypePower));
    EXPECT_TRUE(shown.valueRanges().empty());
}

/*
 * Tests chart configuration items and configurations: the defaults per chart type and smoothing
 * widths, how a display type change adjusts the value type, the default item sets for activities,
 * copying, and archiving. Archives are checked both through the library's own archiver and from
 * fixture files written in older or damaged forms. Several tests attach ObservedValues to one
 * named property and check how many changes it collected, in addition to the resulting values.
 * fixtureCase is given a fixture file, the key of one object and the class it must have. The
 * damaged-archive test captures log output and counts the lines that name each bad key.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentChartConfiguration.h"

#include "support/LogCapture.h"
#include "framework/common/ChartTypes.h"
#include "framework/drawing/ChartColors.h"
#include "platform/archive/PropertyList.h"
#include "platform/core/Localization.h"

namespace {

using ChartItem = TarvikDocumentChartConfigurationItem;
using ChartConfiguration = TarvikDocumentChartConfiguration;

// These class names are handed to fixtureCase together with a fixture file and an object key.
const QString kItemClass = QStringLiteral("TarvikDocumentChartConfigurationItem");
const QString kConfigurationClass = QStringLiteral("TarvikDocumentChartConfiguration");

// Reduces items to their chart types, so that whole lists can be compared in one expectation and a
// failure prints the numbers.
QList<int> chartTypesOf(const ChartConfiguration::ItemList& items)
{
    QList<int> types;
    for (const auto& item : items)
        types << item->chartType();
    return types;
}

TEST(ChartConfigurationItemTest, DefaultValueTypesAndSmoothingWidths)
{
    // Each pair is a chart type and its expected default value type. The value -1 lies outside the
    // table and gets 0.
    const std::pair<int, int> valueTypes[] = {{21, 0}, {22, 4}, {36, 4}, {37, 4}, {56, 4}, {57, 0}, {64, 4}, {70, 4},
                                              {71, 0}, {-1, 0}};
    for (const auto& [type, valueType] : valueTypes)
        EXPECT_EQ(ChartItem::defaultChartValueTypeForChartType(type), valueType) << "chart type " << type;

    struct Width {
        int chartType;
        double level;
        int basis;
        double width;
    };
    // Each case builds an item with the given chart type and smoothing level, then asks for its
    // width on one basis. For chart type 22, bases 0 and 1 give the same width. For chart type 0
    // at level 0.25, each basis gives a different width, down to 0 for basis 2.
    const Width widths[] = {{22, 0.5, 0, 604800}, {22, 0.5, 1, 604800}, {40, 1.0, 2, 2592000},
                            {0, 0.25, 0, 50},      {0, 0.25, 1, 30},     {0, 0.25, 2, 0}};
    for (const Width& w : widths)
        EXPECT_EQ(ChartItem::itemWithChartType(w.chartType, 0, 0, 1, w.level)->smoothingWidthForBasis(w.basis), w.width)
            << "chart type " << w.chartType << " basis " << w.basis;
}

TEST(ChartConfigurationItemTest, DisplayTypeChangesAdjustTheValueType)
{
    struct Case {
        int chartType;
        int fromDisplay;
        int valueType;
        int toDisplay;
        int expected;
    };
    const Case cases[] = {
        {6, 0, 2, 1, 0},  // a bar maximum turned into a line falls back to the default
        {6, 0, 3, 1, 3},  // deltas stay
        {6, 0, 0, 2, 0},  // the default stays
        {6, 1, 2, 2, 2},  // line to dots leaves any value type
        {22, 0, 0, 1, 4}, // the stress default is the total
        {6, 1, 2, 0, 2},  // back to bars changes nothing
    };
    // displayType observers fire exactly once per case. valueType observers fire only when the
    // value type actually changes: once in the chart type 22 case, where it goes from 0 to 4, and
    // not at all where deltas stay.
    for (const Case& c : cases) {
        const auto item = ChartItem::itemWithChartType(c.chartType, 0, c.valueType, c.fromDisplay);
        ObservedValues displayTypes(*item, QStringLiteral("displayType"));
        ObservedValues valueTypes(*item, QStringLiteral("valueType"));
        item->setDisplayType(c.toDisplay);
        EXPECT_EQ(item->displayType(), c.toDisplay);
        EXPECT_EQ(item->valueType(), c.expected) << "chart type " << c.chartType << " value type " << c.valueType;
        EXPECT_EQ(displayTypes.values.size(), 1);
        EXPECT_EQ(valueTypes.values.size(), c.expected == c.valueType ? 0 : 1) << "observers see the value type change";
    }

    // Setting the display type an item already has sends no notification.
    const auto bars = ChartItem::itemWithChartType(6, 0, 0, 0);
    ObservedValues displayTypes(*bars, QStringLiteral("displayType"));
    bars->setDisplayType(0);
    EXPECT_TRUE(displayTypes.values.isEmpty()) << "the same display type is no change";
}

TEST(ChartConfigurationItemTest, DefaultsDerivedValuesAndTheirObservers)
{
    // A new heart rate item starts with bar split index 3, with zones, selection sync and inactive
    // lengths on, and with the other flags off. The gears item shows that the second argument sets
    // the legend kind.
    const auto item = ChartItem::itemWithChartType(PVChartTypeHeartRate, 0, 0, 0);
    EXPECT_EQ(item->barSplitIndex(), 3);
    EXPECT_TRUE(item->zones());
    EXPECT_TRUE(item->syncWithSelection());
    EXPECT_TRUE(item->showInactiveLengths());
    EXPECT_FALSE(item->showAverage() || item->showAnnotations() || item->groupByActivityType() || item->stackedGroups());
    EXPECT_EQ(item->legendKind(), 0);
    EXPECT_EQ(ChartItem::itemWithChartType(PVChartTypeGears, 1, 0, 0)->legendKind(), 1);
    EXPECT_FALSE(ChartItem::itemWithChartType(6, 0, 0, 1, false)->zones());

    EXPECT_EQ(item->chartTypeName(), platform::localized(QStringLiteral("CT:Heart Rate")));
    EXPECT_EQ(ChartItem::itemWithChartType(71, 0, 0, 0)->chartTypeName(), platform::localized(QStringLiteral("CT:Speed")))
        << "a number outside the chart types takes the fallback name";
    // The item's colour is the first colour listed for its chart type.
    EXPECT_EQ(item->chartTypeColor(), colorsForChartType(PVChartTypeHeartRate).first());
    EXPECT_FALSE(item->supportsAnnotations());
    EXPECT_TRUE(ChartItem::itemWithChartType(23, 0, 4, 1)->isStressChartItem());

    // These watch derived properties. Across the two changes below, each derived property is
    // notified exactly once: supportsAnnotations becomes true, the display type name becomes the
    // localised dot name, and the colour becomes Power's first colour.
    ObservedValues annotations(*item, QStringLiteral("supportsAnnotations"));
    ObservedValues names(*item, QStringLiteral("displayTypeName"));
    ObservedValues colors(*item, QStringLiteral("chartTypeColor"));
    item->setDisplayType(PVChartDisplayTypeDot);
    item->setChartType(PVChartTypePower);
    EXPECT_EQ(annotations.values, QVariantList{true});
    EXPECT_EQ(names.values, QVariantList{platform::localized(QStringLiteral("CDT:Dot"))});
    ASSERT_EQ(colors.values.size(), 1);
    EXPECT_EQ(colors.values.first().value<platform::Color>(), colorsForChartType(PVChartTypePower).first());
}

TEST(ChartConfigurationTest, DefaultItemsAndTheActivityForm)
{
    // The eight activity items split into groups. The first three have smoothing 0.25 and the rest
    // 0. The first six have kind 0 and display type 1, and the last two (types 25 and 27) have
    // kind 3 and display type 0.
    const ChartConfiguration::ItemList items = ChartConfiguration::defaultConfigurationItemsForActivities();
    EXPECT_EQ(chartTypesOf(items), (QList<int>{0, 1, 4, 6, 7, 8, 25, 27}));
    const QList<double> smoothing{0.25, 0.25, 0.25, 0, 0, 0, 0, 0};
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->smoothingLevel(), smoothing[i]);
        EXPECT_EQ(items[i]->kind(), i < 6 ? 0 : 3);
        EXPECT_EQ(items[i]->displayType(), i < 6 ? 1 : 0);
        EXPECT_EQ(items[i]->valueType(), 0);
        EXPECT_EQ(items[i]->forecastDays(), 0);
    }
    EXPECT_NE(ChartConfiguration::defaultConfigurationItemsForActivities().first(), items.first()) << "new items every call";

    // Running is switched to use pace if it does not already. Its form then lacks chart type 0,
    // while Biking's form lacks chart type 1. A null activity with null types still yields a
    // configuration whose first item has chart type 0.
    registerLibraryClasses();
    FakeLibraryDocument document;
    document.types = std::make_shared<TarvikActivityTypes>();
    if (!document.types->usesPaceForActivityType(QStringLiteral("Running")))
        document.types->toggleUsesPaceForActivityType(QStringLiteral("Running"));
    const auto running = std::make_shared<Activity>();
    running->setActivityTypeId(QStringLiteral("Running"));
    EXPECT_EQ(chartTypesOf(ChartConfiguration::initForActivity(running.get(), document.types.get())->items()),
              (QList<int>{1, 4, 6, 7, 8, 25, 27}));
    const auto biking = std::make_shared<Activity>();
    biking->setActivityTypeId(QStringLiteral("Biking"));
    EXPECT_EQ(chartTypesOf(ChartConfiguration::initForActivity(biking.get(), document.types.get())->items()),
              (QList<int>{0, 4, 6, 7, 8, 25, 27}));
    EXPECT_TRUE(ChartConfiguration::initForActivity(biking.get(), document.types.get())->layoutIndex().isEmpty());
    EXPECT_EQ(ChartConfiguration::initForActivity(nullptr, nullptr)->items().first()->chartType(), 0);
}

TEST(ChartConfigurationTest, ItemsChangeThroughTheObservableList)
{
    // Adding through the configuration appends the item and sends one insertion. Removing the
    // first item sends one removal. Removing an item the list does not hold sends nothing and
    // leaves 8 of the 9 items. Looking up an absent type, such as 60, gives null.
    const auto configuration = ChartConfiguration::initDefaultForActivities();
    ObservedValues items(*configuration, QStringLiteral("items"));
    const auto added = configuration->addChartConfigurationItemForType(37, 4, 1);
    EXPECT_EQ(added->valueType(), 4);
    EXPECT_EQ(configuration->items().last(), added);
    EXPECT_EQ(configuration->chartConfigurationItemForType(37), added);
    EXPECT_EQ(configuration->configurationItemOfType(6), configuration->items()[3]);
    EXPECT_FALSE(configuration->configurationItemOfType(60));

    configuration->removeChartConfigurationItem(configuration->items().first());
    configuration->removeChartConfigurationItem(ChartItem::itemWithChartType(0, 0, 0, 1)); // not held: nothing
    EXPECT_EQ(items.kinds, (QList<platform::ChangeKind>{platform::ChangeKind::Insertion, platform::ChangeKind::Removal}));
    EXPECT_EQ(configuration->items().size(), 8);
}

TEST(ChartConfigurationTest, ACopyHasNewItemsAndANewLayoutIndexSharingTheLayouts)
{
    const auto configuration = ChartConfiguration::initDefaultForActivities();
    const platform::CodedValue layout = platform::CodedValue::dictionary({QStringLiteral("height")}, {120.0});
    configuration->layoutIndex().insert(QStringLiteral("CT:Speed"), layout);
    configuration->items().first()->setMaxYAxisValue(40.0);

    // The copy holds distinct item objects whose archived values are equal. Its layout entries
    // share storage with the original values, but the dictionary itself is separate, so clearing
    // the copy leaves the original's one entry.
    const auto copy = configuration->copy();
    ASSERT_EQ(copy->items().size(), configuration->items().size());
    for (qsizetype i = 0; i < copy->items().size(); ++i) {
        EXPECT_NE(copy->items()[i], configuration->items()[i]);
        EXPECT_EQ(plainArchive(copy->items()[i]), plainArchive(configuration->items()[i])) << "equal values";
    }
    EXPECT_TRUE(copy->layoutIndex().value(QStringLiteral("CT:Speed")).sharesStorageWith(layout));
    copy->layoutIndex().clear();
    EXPECT_EQ(configuration->layoutIndex().size(), 1) << "the copy's dictionary is its own";
}

TEST(ChartConfigurationArchiveTest, ItemKeysAndRoundTrip)
{
    const auto plain = ChartItem::itemWithChartType(6, 1, 2, 0, 0.5);
    // Finds the item's record in the $objects table of the plain archive by its hideZones key.
    // forecastDays and minYAxisValue are absent from that record while they hold their defaults,
    // and reading restores those defaults.
    const QVariantMap objects = [&] {
        const QVariantList table =
            platform::PropertyList::read(plainArchive(plain)).toMap().value(QStringLiteral("$objects")).toList();
        for (const QVariant& object : table)
            if (object.toMap().contains(QStringLiteral("hideZones")))
                return object.toMap();
        return QVariantMap();
    }();
    EXPECT_EQ(objects.size(), 15 + 1) << "fifteen keys and the class";
    EXPECT_FALSE(objects.contains(QStringLiteral("forecastDays")));
    EXPECT_FALSE(objects.contains(QStringLiteral("minYAxisValue")));

    const auto read = roundTrip(plain);
    ASSERT_TRUE(read);
    EXPECT_EQ(plainArchive(read), plainArchive(plain));
    EXPECT_FALSE(read->minYAxisValue());
    EXPECT_EQ(read->forecastDays(), 0);

    // The sixth argument sets 14 forecast days. With every optional value set, each is written and
    // read back unchanged.
    const auto full = ChartItem::itemWithChartType(22, 0, 4, 1, 0.75, 14);
    full->setMinYAxisValue(-20.0);
    full->setMaxYAxisValue(90);
    full->setZones(false);
    full->setShowAnnotations(true);
    full->setDistributionBasis(1);
    const auto fullRead = roundTrip(full);
    ASSERT_TRUE(fullRead);
    EXPECT_EQ(fullRead->forecastDays(), 14);
    EXPECT_EQ(fullRead->minYAxisValue(), -20.0);
    EXPECT_EQ(fullRead->maxYAxisValue(), 90.0);
    EXPECT_FALSE(fullRead->zones());
    EXPECT_TRUE(fullRead->showAnnotations());
    EXPECT_EQ(fullRead->distributionBasis(), 1);
    EXPECT_EQ(fullRead->smoothingLevel(), 0.75);

    // A changed bar split index and an opaque layout entry both survive a round trip of the whole
    // configuration.
    const auto configuration = ChartConfiguration::initDefaultForActivities();
    configuration->items()[2]->setBarSplitIndex(13);
    configuration->layoutIndex().insert(QStringLiteral("layout"), platform::CodedValue(QStringLiteral("opaque")));
    const auto readConfiguration = roundTrip(configuration);
    ASSERT_TRUE(readConfiguration);
    EXPECT_EQ(chartTypesOf(readConfiguration->items()), chartTypesOf(configuration->items()));
    EXPECT_EQ(readConfiguration->items()[2]->barSplitIndex(), 13) << "the written flags keep today's indexes";
    EXPECT_EQ(readConfiguration->layoutIndex().value(QStringLiteral("layout")).toString(), QStringLiteral("opaque"));
}

TEST(ChartConfigurationArchiveTest, OlderFormsOfAnotherWriter)
{
    // The legacy fixture holds six items. Their first four bar split indexes read as 0, 2, 4 and
    // 15, and each remaining check's message names the old key it depends on.
    const auto configuration = fixtureCase<ChartConfiguration>("preferences-chart-legacy.archive", "configuration",
                                                          kConfigurationClass);
    ASSERT_TRUE(configuration);
    ASSERT_EQ(configuration->items().size(), 6);
    QList<qint64> splits;
    for (const auto& item : configuration->items())
        splits << item->barSplitIndex();
    EXPECT_EQ(splits.mid(0, 4), (QList<qint64>{0, 2, 4, 15}));
    EXPECT_EQ(configuration->items()[4]->kind(), 1) << "zoneDistribution YES without kind";
    EXPECT_EQ(configuration->items()[5]->kind(), 0) << "zoneDistribution NO wins over kind";
    EXPECT_TRUE(configuration->items()[0]->zones()) << "hideZones NO";
    EXPECT_FALSE(configuration->items()[0]->showAverage()) << "an absent flag reads NO";
    EXPECT_FALSE(configuration->items()[0]->showInactiveLengths()) << "reading starts from a plain object";
    EXPECT_EQ(configuration->items()[0]->legendKind(), 0);
}

TEST(ChartConfigurationArchiveTest, DamagedValuesReadAsMissingKeys)
{
    // Bad values read as missing keys. The item keeps its default for each bad key and still reads
    // its sound keys. The configuration drops a foreign object from its items and reads a damaged
    // layoutIndex as empty. Exactly one log line names each of chartType, items and layoutIndex,
    // and the first count prints the whole log on failure.
    tarvik::test::LogCapture log;
    const auto item = fixtureCase<ChartItem>("preferences-damaged.archive", "itemWithStrings", kItemClass);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->chartType(), 0) << "a text where the chart type belongs";
    EXPECT_TRUE(item->zones()) << "a text where hideZones belongs reads as absent";
    EXPECT_FALSE(item->minYAxisValue());
    EXPECT_TRUE(item->syncWithSelection()) << "the sound keys of the item are read";

    const auto configuration =
        fixtureCase<ChartConfiguration>("preferences-damaged.archive", "configurationWithForeignItems", kConfigurationClass);
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->items().size(), 1) << "the zone among the items is dropped";
    EXPECT_TRUE(configuration->layoutIndex().isEmpty());
    EXPECT_TRUE(log.lines.filter(QStringLiteral("chartType")).size() == 1) << log.lines.join('\n').toStdString();
    EXPECT_EQ(log.lines.filter(QStringLiteral("items")).size(), 1);
    EXPECT_EQ(log.lines.filter(QStringLiteral("layoutIndex")).size(), 1);
}

} // namespace

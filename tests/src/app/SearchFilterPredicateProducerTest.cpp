#include "src/app/TarvikSearchFilterPredicateProducer.h"

#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Date.h"

#include <gtest/gtest.h>

using platform::PredicateRef;
using Producer = TarvikSearchFilterPredicateProducer;

namespace {

// 1 March 2026, 10:17 UTC: never at a midnight, whatever the machine's zone.
constexpr double kSearchFirstDay = 794081820.0;

// Five activities whose values fall on both sides of the limits in one unit system and on one
// side in the other: A 12 km, B 20 km, D 15 km (7.5, 12.4 and 9.3 miles).
struct SearchFixture {
    SearchFixture()
    {
        registerModelClasses();
        struct Row {
            const char* name;
            int day;
            double distance, duration, heartrate, ascent, temperature;
            const char *location, *city, *route, *notes, *tag;
        };
        const Row rows[] = {
            {"A", 0, 12000, 3000, 150, 50, 12, "Park", "Berlin", nullptr, "Marathon training", nullptr},
            {"B", 1, 20000, 7200, 160, 120, 8, "Riverside park", nullptr, "run loop", "after the bike", nullptr},
            {"C", 2, 5000, 1500, 140, 10, 4, "Town", nullptr, "Run commute", "tempo =5 km", "bike"},
            {"D", 3, 15000, 4000, 155, 30, 9, nullptr, "Berlin", nullptr, nullptr, nullptr},
        };
        const auto text = [](const char* value) { return value ? std::optional(QString::fromUtf8(value)) : std::nullopt; };
        for (const Row& row : rows) {
            auto activity = std::make_shared<Activity>();
            activity->setDate(platform::Date(kSearchFirstDay + row.day * 86400.0));
            activity->setDistance(row.distance);
            activity->setDuration(row.duration);
            activity->setAverageSpeed(row.distance / row.duration);
            activity->setAverageHeartrate(row.heartrate);
            activity->setAscent(row.ascent);
            activity->setLocation(text(row.location));
            activity->setRegionInfoCity(text(row.city));
            activity->setRoute(text(row.route));
            activity->setNotes(text(row.notes));
            if (row.tag)
                activity->setTags({QString::fromUtf8(row.tag)});
            activity->weatherData()->setTemperature(row.temperature);
            named.insert(QString::fromUtf8(row.name), activity);
        }
        // E: nothing but an empty record, no date.
        auto empty = std::make_shared<Activity>();
        empty->setDate(std::nullopt);
        named.insert(QStringLiteral("E"), empty);
    }

    // The names of the activities that pass, in name order; all of them for no predicate.
    QString matching(const PredicateRef& predicate) const
    {
        QString names;
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            if (!predicate || predicate->evaluateWithObject(platform::ObjectRef(it.value())))
                names += it.key();
        return names;
    }

    QMap<QString, platform::Ref<Activity>> named;
};

class SearchFilterPredicateProducerTest : public ::testing::Test {
protected:
    void TearDown() override { AppPreferences::sharedPreferences().setUnitOptions(m_units); }
    static void useMetricUnits(bool metric)
    {
        AppPreferences::sharedPreferences().setUnitOptions(metric ? kMetricUnitOptions : 0);
    }

    SearchFixture fixture;
    Producer producer;

private:
    qint64 m_units = AppPreferences::sharedPreferences().unitOptions();
};

TEST_F(SearchFilterPredicateProducerTest, SearchTextsFilterTheActivitiesInBothUnitSystemsWithoutThrowing)
{
    const QString dayOfB = producer.dateFormatter().stringFromDate(platform::Date(kSearchFirstDay + 86400.0));
    struct Case {
        QString text;
        const char* metric;   // names that pass with metric units
        const char* imperial; // … with imperial units
    };
    const Case cases[] = {
        {QStringLiteral("hr >= 150, d > 10"), "ABD", "B"},
        // ";" comes first, so "150, d > 10" is one value, read as 150: the distance is not compared.
        {QStringLiteral("Berlin; hr > 150, d > 10"), "D", "D"},
        {QStringLiteral("marathon"), "A", "A"},
        // The second word keeps its leading blank: the tag "bike" of C does not hold " bike".
        {QStringLiteral("run, bike"), "B", "B"},
        {QStringLiteral("loc = park"), "AB", "AB"},
        {QStringLiteral("loc <> park"), "BCDE", "BCDE"},
        {QStringLiteral("LOC > park"), "BCDE", "BCDE"}, // text fields know only contains and not equal
        // Operators at the start or the end make no comparison: these are words.
        {QStringLiteral("=5"), "C", "C"},
        {QStringLiteral("hr >"), "", ""},
        {QStringLiteral("HR > 150"), "BD", "BD"},
        {QStringLiteral("hr>150;hr<=155"), "D", "D"},
        {QStringLiteral("foo = bar"), "", ""}, // the location against the number 0
        {QStringLiteral("t > 1:00:00"), "BD", "BD"},
        {QStringLiteral("asc > 100"), "B", "AB"},
        {QStringLiteral("sp > 8"), "ABCD", "AD"},
        {QStringLiteral("pc > 4:30"), "BC", "ABCD"},
        {QStringLiteral("temp > 50"), "", "A"},
        // B's day stands for the start of that day, before B itself.
        {QStringLiteral("dt > ") + dayOfB, "BCD", "BCD"},
        {QStringLiteral("dt < ") + dayOfB, "A", "A"},
        // A date that does not parse: nothing is ordered against no value, and only E has none.
        {QStringLiteral("dt > 32.13.x"), "", ""},
        {QStringLiteral("dt = 32.13.x"), "E", "E"},
        // No predicate: nothing is filtered.
        {QString(), "ABCDE", "ABCDE"},
        {QStringLiteral(" ; ,\n;"), "ABCDE", "ABCDE"},
    };
    for (const bool metric : {true, false}) {
        useMetricUnits(metric);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.toStdString() + (metric ? " (metric)" : " (imperial)"));
            PredicateRef predicate;
            EXPECT_NO_THROW(predicate = producer.predicateForSearchFilter(c.text));
            QString names;
            EXPECT_NO_THROW(names = fixture.matching(predicate));
            EXPECT_EQ(names, QString::fromLatin1(metric ? c.metric : c.imperial));
        }
    }
}

TEST_F(SearchFilterPredicateProducerTest, TermsAreCutAtTheFirstSeparatorKindAndComparisonsSplitAtTheFirstOperator)
{
    EXPECT_EQ(Producer::makeSearchFilterStringComponents(QStringLiteral("Berlin; hr > 150, d > 10")),
              (QStringList{QStringLiteral("Berlin"), QStringLiteral(" hr > 150, d > 10")}));
    EXPECT_EQ(Producer::makeSearchFilterStringComponents(QStringLiteral("run, bike,,")),
              (QStringList{QStringLiteral("run"), QStringLiteral(" bike")}));
    EXPECT_FALSE(Producer::makeSearchFilterStringComponents(QStringLiteral(" ; , \n;")));
    EXPECT_FALSE(Producer::separatorUsedInFilter(QStringLiteral("hr > 150")));

    QString key, value;
    platform::PredicateOperatorType type = platform::PredicateOperatorType::EqualTo;
    ASSERT_TRUE(Producer::splitSearchFilterComponent(QStringLiteral(" d <> 5 < 6 "), key, value, type));
    EXPECT_EQ(key, QStringLiteral("d"));
    EXPECT_EQ(value, QStringLiteral("5 < 6"));
    EXPECT_EQ(type, platform::PredicateOperatorType::NotEqualTo);
    for (const char* word : {"=5", "hr >", "hr"})
        EXPECT_FALSE(Producer::splitSearchFilterComponent(QString::fromLatin1(word), key, value, type)) << word;

    // Two terms make an AND in their order; the distance is compared in metres.
    useMetricUnits(true);
    EXPECT_EQ(producer.predicateForSearchFilter(QStringLiteral("hr >= 150, d > 10"))->predicateFormat(),
              QStringLiteral("averageHeartrate >= 150 AND distance > 10000"));
}

TEST_F(SearchFilterPredicateProducerTest, TheFieldTableOffersTheOperatorsAndUnitsOfEachKind)
{
    useMetricUnits(false);
    const Producer::SearchQueryFields fields = Producer::availableSearchQueryFieldsUsingCurrentUnits();
    EXPECT_EQ(fields.size(), 20);
    EXPECT_EQ(fields.value(QStringLiteral("loc")).value(kTarvikSearchFilterPredicateOperatorsKey).toStringList(),
              (QStringList{QStringLiteral("="), QStringLiteral("<>")}));
    EXPECT_FALSE(fields.value(QStringLiteral("loc")).contains(kTarvikSearchFilterUnitNameKey));
    EXPECT_EQ(fields.value(QStringLiteral("dt")).value(kTarvikSearchFilterPredicateOperatorsKey).toStringList().size(), 6);
    EXPECT_EQ(fields.value(QStringLiteral("d")).value(kTarvikSearchFilterUnitNameKey).toString(),
              AppPreferences::sharedPreferences().distanceUnitName());
    EXPECT_EQ(fields.value(QStringLiteral("wind")).value(kTarvikSearchFilterPredicateActivityPropertyKey).toString(),
              QStringLiteral("weatherData.windSpeed"));
    EXPECT_EQ(Producer::activityKeyFromSearchFilterKey(QStringLiteral("Temp")), QStringLiteral("weatherData.temperature"));
    EXPECT_EQ(Producer::activityKeyFromSearchFilterKey(QStringLiteral("foo")), QStringLiteral("location"));
}

} // namespace

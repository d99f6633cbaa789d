/*
 * Tests QZMapCityIndex's import of tab-separated place tables. The tests check which feature class
 * and code pairs are accepted, and how accepted rows become cities grouped under three-letter
 * country codes, with name corrections and shared time zone names. They also check that an
 * unreadable file or a one-line file yields no cities. The row helper writes rows in the column
 * layout the loader reads, with fixed coordinates.
 */
#include "framework/map/QZMapCity.h"
#include "framework/map/QZMapCityIndex.h"
#include "framework/map/QZMapCountryIndex.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each row starts with nine fields: id, the name twice, an empty field, latitude 48.1, longitude
// 11.5, feature class, feature code and country. Empty fields pad it to 17. A zone appends two
// more fields, the zone and a date, for 19 in all.
QString row(const char* id, const char* name, const char* featureClass, const char* featureCode, const char* country,
            const char* zone = nullptr)
{
    QStringList fields = {id, name, name, "", "48.1", "11.5", featureClass, featureCode, country};
    while (fields.size() < 17)
        fields.append(QString());
    if (zone)
        fields.append({zone, "2020-01-01"});
    return fields.join('\t');
}

} // namespace

TEST(QZMapCityIndex, FeatureFilter)
{
    struct Case { const char *featureClass, *featureCode; bool accepted; };
    // Acceptance needs both parts. PPLA is accepted with or without a digit suffix, and ADM1 and
    // ADMD are accepted. PPLC, PPL, bare ADM, ADM1H and ADM0 are rejected, and so is PPLA under
    // class T.
    const Case cases[] = {
        {"P", "PPLA", true},  {"P", "PPLA3", true}, {"P", "PPLC", false}, {"P", "PPL", false},
        {"A", "ADM1", true},  {"A", "ADMD", true},  {"A", "ADM", false},  {"A", "ADM1H", false},
        {"A", "ADM0", false}, {"T", "PPLA", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QZMapCityIndex::importGeonamePlaceWithCode(c.featureClass, c.featureCode), c.accepted)
            << c.featureClass << " " << c.featureCode;
}

TEST(QZMapCityIndex, ImportsPlaceTableRows)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("places.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four rows are expected to become cities: Munich, NoZone, Delhi and Same. Capital is rejected
    // for its code, and the three-field Short row is not imported. The test still expects the
    // zones of Capital and Nowhere to be recorded.
    const QStringList rows = {
        row("2867714", "Munich", "P", "PPLA", "DE", "Europe/Berlin"),
        row("1", "Capital", "P", "PPLC", "DE", "Asia/Kolkata"),     // rejected, zone still listed
        row("2", "NoZone", "P", "PPLA2", "DE"),                     // 17 fields
        row("3", "Delhi", "P", "PPLA", "IN", "Asia/Kolkata"),
        row("4", "Same", "A", "ADM1", "FR", "Europe/Paris"),
        row("5", "Nowhere", "P", "PPLA", "CS", "Europe/Belgrade"),  // no table row
        "6\tShort\tShort",
    };
    // The two leading spaces and the trailing blank line must not cost a row. Munich, the first
    // row, is still expected to keep id 2867714.
    file.write(("  " + rows.join("\n") + "\n\n").toUtf8());
    file.close();

    QZMapCountryIndex world;
    QZMapCityIndex cities;
    // Corrections are keyed by id. Only the Munich entry changes a name, and it is the only one
    // reported in used. There it is keyed as "id / original name". The correction that repeats a
    // name and the one that gives an empty string are not reported.
    const QZMapCityIndex::Corrections corrections = {{"2867714", "München"}, {"4", "Same"}, {"3", ""}};
    QZMapCityIndex::Corrections used;
    EXPECT_EQ(cities.loadGeonamesTable(path, &corrections, &used, world), 4);

    EXPECT_EQ(used, (QZMapCityIndex::Corrections{{"2867714 / Munich", "München"}}));
    // The cities were filed under "DEU" from the two-letter "DE", but each city keeps "DE" as its
    // ISO code. Cities stay in file order, so index 1 is NoZone.
    const auto& germany = cities.countryIndex().value("DEU");
    ASSERT_EQ(germany.size(), 2u);
    EXPECT_EQ(germany[0]->name(), "München");
    EXPECT_EQ(germany[0]->countryCode()->ISOCode(), "DE");
    EXPECT_EQ(germany[0]->geonameId(), 2867714);
    EXPECT_EQ(germany[1]->timezoneIndex(), QZMapCity::kNoTimezone);
    // Asia/Kolkata is stored as Asia/Calcutta. It is stored once, although both the rejected
    // Capital row and Delhi name it.
    EXPECT_EQ(cities.countryIndex().value("IND")[0]->timezoneIndex(), world.timezones().indexOf("Asia/Calcutta"));
    EXPECT_EQ(world.timezones().count("Asia/Calcutta"), 1);
    EXPECT_EQ(world.timezones().size(), 4); // Berlin, Calcutta, Paris, Belgrade
    EXPECT_EQ(cities.geoIDIndex().size(), 4);
    EXPECT_EQ(cities.countryIndex().value("FRA")[0]->name(), "Same");
}

// Both loads return 0: one for a path that cannot be opened, one for a file holding a single row
// with no line break.
TEST(QZMapCityIndex, UnreadableOrOneLineTablesAddNothing)
{
    QZMapCountryIndex world;
    QZMapCityIndex cities;
    EXPECT_EQ(cities.loadGeonamesTable("/nonexistent/places.txt", nullptr, nullptr, world), 0);
    QTemporaryDir folder;
    QFile file(folder.filePath("one.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row("1", "Solo", "P", "PPLA", "DE", "Europe/Berlin").toUtf8());
    file.close();
    EXPECT_EQ(cities.loadGeonamesTable(file.fileName(), nullptr, nullptr, world), 0);
}

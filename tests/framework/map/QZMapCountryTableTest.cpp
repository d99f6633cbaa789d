/*
 * Tests the built-in country table through QZMapCountryIndex's static accessors. It covers the row
 * list, lookup by two- and three-letter codes, optional list columns, display names and the check
 * for codes that may name files. The row list is returned as the same object on every call.
 */
#include "framework/map/QZMapCountryIndex.h"

#include <gtest/gtest.h>

TEST(QZMapCountryTable, RowsInTableOrder)
{
    const auto& codes = QZMapCountryIndex::countryCodes();
    // The table keeps its own row order, from AD to AN, and every name is ASCII.
    ASSERT_EQ(codes.size(), 251u);
    EXPECT_EQ(&codes, &QZMapCountryIndex::countryCodes());
    EXPECT_EQ(codes.front()->ISOCode(), "AD");
    EXPECT_EQ(codes.front()->ISO3Code(), "AND");
    EXPECT_EQ(codes.front()->name(), "Andorra");
    EXPECT_EQ(codes.front()->geonameId(), 3041565);
    EXPECT_EQ(codes.back()->ISOCode(), "AN");
    QHash<QString, int> continents;
    for (const auto& code : codes) {
        ++continents[code->continent()];
        for (QChar c : code->name())
            EXPECT_LT(c.unicode(), 128) << code->name().toStdString();
    }
    // Counts per continent code pin down the table's content.
    EXPECT_EQ(continents.value("AF"), 58);
    EXPECT_EQ(continents.value("EU"), 53);
    EXPECT_EQ(continents.value("AN"), 5);
}

TEST(QZMapCountryTable, IndexByBothCodes)
{
    const auto& index = QZMapCountryIndex::countryISOIndex();
    EXPECT_EQ(index.value("DE"), index.value("DEU"));
    ASSERT_TRUE(index.value("DE"));
    EXPECT_FALSE(index.value("de"));
    EXPECT_EQ(index.value("XKO")->ISOCode(), "XK");
    EXPECT_FALSE(index.value("CS"));
    // Each row is keyed by both of its codes, so 251 rows give 502 keys. Keys are case-sensitive,
    // and CS has no entry.
    EXPECT_EQ(index.size(), 502);
}

TEST(QZMapCountryTable, ListColumnsKeepEmptyParts)
{
    const auto& index = QZMapCountryIndex::countryISOIndex();
    const auto israel = index.value("IL");
    // Israel's language list keeps an empty last part. Columns with no value, as for AQ, read as
    // absent, and AN's missing geoname id reads as the largest int64.
    ASSERT_EQ(israel->languages()->size(), 4);
    EXPECT_TRUE(israel->languages()->last().isEmpty());
    EXPECT_EQ(index.value("SS")->neighbors()->size(), 7);
    EXPECT_FALSE(index.value("AQ")->currencyCode());
    EXPECT_FALSE(index.value("AQ")->languages());
    EXPECT_EQ(index.value("AN")->geonameId(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(index.value("US")->otherNames(), QStringList{"United States of America"});
}

TEST(QZMapCountryTable, DisplayNamesComeFromTheCountriesTable)
{
    const auto aland = QZMapCountryIndex::countryISOIndex().value("ALA");
    EXPECT_EQ(aland->name(), "Aland Islands");
    // localizedName comes from the countries table for listed codes and otherwise falls back to
    // the plain name.
    EXPECT_EQ(aland->localizedName(), QString::fromUtf8("\u00c5land Islands"));
    const auto unlisted = QZMapCountryCode::countryWithISOCode("QQ", "QQQ", "Nowhere", "EU", nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(unlisted->localizedName(), "Nowhere");
    const auto sorted = QZMapCountryIndex::countryCodesSortedByLocalizedName();
    EXPECT_EQ(sorted.size(), 251u);
    // Sorted by localized name, the list starts with AF.
    EXPECT_EQ(sorted.front()->ISOCode(), "AF");
}

TEST(QZMapCountryTable, OnlyTableThreeLetterCodesNameFiles)
{
    EXPECT_TRUE(QZMapCountryIndex::isKnownCountryCode("DEU"));
    // Only uppercase three-letter codes from the table pass. Two-letter, lowercase, path-like,
    // non-ASCII, empty and unlisted strings all fail.
    for (const char* code : {"deu", "DE", "XXX", "../", "DEU/", "", "D\u00c4U", "CS"})
        EXPECT_FALSE(QZMapCountryIndex::isKnownCountryCode(QString::fromUtf8(code))) << code;
}

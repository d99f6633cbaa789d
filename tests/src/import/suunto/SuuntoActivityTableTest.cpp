/*
 * Checks two static helpers of SuuntoImport. One maps Movescount activity numbers to type ids;
 * numbers without an entry, including negative ones, give no value. The other parses "h:m:s" or
 * "m:s" text into seconds; text without a colon, empty text and more than three parts give -1.
 */
#include "src/import/suunto/SuuntoImport.h"

#include <gtest/gtest.h>

TEST(SuuntoActivityTable, NumbersMapToTypeIds)
{
    const struct {
        qint64 number;
        const char* typeId;
    } rows[] = {{2, "Other"},        {3, "Running"},         {19, "Other"},        {51, "Scuba Diving"},
                {52, "Scuba Diving"}, {61, "Other"},          {83, "Open Water Swimming"}, {94, "Frisbee"},
                {0, nullptr},        {7, nullptr},           {32, nullptr},        {45, nullptr},
                {77, nullptr},       {87, nullptr},          {90, nullptr},        {95, nullptr},
                {-3, nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        const auto typeId = SuuntoImport::suuntoMovescountActivityTypeIdForActivityID(row.number);
        if (row.typeId) {
            EXPECT_EQ(typeId, QString::fromLatin1(row.typeId));
        } else {
            EXPECT_FALSE(typeId);
        }
    }
}

TEST(SuuntoActivityTable, TimestampTextsGiveSeconds)
{
    const struct {
        const char* text;
        double seconds;
    } cases[] = {{"1:02:03", 3723}, {"02:03", 123}, {"3723", -1}, {"", -1},
                 {"1:2:3:4", -1},   {"0:30", 30},   {"0:00:12.5", 12.5}, {"x:10", 10}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(SuuntoImport::timeIntervalFromTimestampString(QString::fromLatin1(entry.text)), entry.seconds);
    }
}

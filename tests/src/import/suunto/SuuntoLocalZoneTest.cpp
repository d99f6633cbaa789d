#include "framework/common/DateParsing.h"
#include "src/import/suunto/SuuntoImport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

// Local times read as the general parser reads them in the same zone, across clock changes in
// both directions and back again, so that a remembered offset never outlives its span.
TEST(SuuntoLocalZone, ReadsAsTheGeneralParserAcrossClockChanges)
{
    const char* const texts[] = {"2016-03-27T01:59:59", "2016-03-27T03:00:00", "2016-03-27T02:30:00",
                                 "2016-10-30T02:30:00", "2016-10-30T03:30:00", "2016-03-26T12:00:00",
                                 "2016-07-01T12:00:00.750", "2016-07-01T12:00:00Z", "2016-07-01T12:00:00+0300",
                                 "2016-07-01 12:00:00", "9999-12-31T23:59:59"};
    for (const QByteArray& zoneId : {QByteArray("Europe/Berlin"), QByteArray("America/New_York"), QByteArray("UTC")}) {
        const QTimeZone zone(zoneId);
        ASSERT_TRUE(zone.isValid()) << zoneId.constData();
        SuuntoImport::LocalZone local(zone);
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(zoneId.constData()) + " " + text);
            EXPECT_EQ(local.dateFromLocalText(std::string_view(text)),
                      dateWithGPSTimeStamp(QString::fromLatin1(text), zone, true));
        }
    }
    SuuntoImport::LocalZone fixed(QTimeZone(7200));
    EXPECT_EQ(fixed.dateFromLocalText(std::string_view("2016-03-01T08:00:00")),
              dateWithGPSTimeStamp(QStringLiteral("2016-03-01T06:00:00Z")));
    EXPECT_FALSE(fixed.dateFromLocalText(std::string_view("no time")));
    EXPECT_FALSE(fixed.dateFromLocalText(QString()));
}

/*
 * Maps Suunto's activity numbers to activity type id strings through a constant table searched by
 * binary search, and turns colon-separated clock texts into seconds. The two functions share no
 * state.
 */
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLValues.h"

#include <QList>
#include <algorithm>
#include <iterator>

namespace SuuntoImport {

// Several numbers share one type id: 2, 19 and 61 all give "Other", and 51 and 52 both give "Scuba
// Diving". Numbers missing from the table, such as 7 or 32, give no value.
std::optional<QString> suuntoMovescountActivityTypeIdForActivityID(qint64 activityID)
{
    struct Row {
        qint64 number;
        const char* typeId;
    };
    // Rows must stay in ascending number order with no repeats, because lower_bound below relies
    // on that order; a row out of place can make lookups of its neighbours miss.
    static constexpr Row rows[] = {
        {2, "Other"},
        {3, "Running"},
        {4, "Biking"},
        {5, "Mountain Biking"},
        {6, "Swimming"},
        {8, "Ice Skating"},
        {9, "Aerobics"},
        {10, "Yoga"},
        {11, "Hiking"},
        {12, "Walking"},
        {13, "Sailing"},
        {14, "Kayaking"},
        {15, "Rowing"},
        {16, "Climbing"},
        {17, "Track Cycling"},
        {18, "Circuit Training"},
        {19, "Other"},
        {20, "Skiing"},
        {21, "Snowboarding"},
        {22, "Cross Country Skiing"},
        {23, "Weightlifting"},
        {24, "Basketball"},
        {25, "Soccer"},
        {26, "Ice Hockey"},
        {27, "Volleyball"},
        {28, "Football"},
        {29, "Softball"},
        {30, "Cheerleading"},
        {31, "Baseball"},
        {33, "Tennis"},
        {34, "Badminton"},
        {35, "Table Tennis"},
        {36, "Racquetball"},
        {37, "Squash"},
        {38, "Combat Sport"},
        {39, "Boxing"},
        {40, "Field Hockey"},
        {51, "Scuba Diving"},
        {52, "Scuba Diving"},
        {61, "Other"},
        {62, "Bowling"},
        {63, "Cricket"},
        {64, "Elliptical"},
        {65, "Dancing"},
        {66, "Golfing"},
        {67, "Gymnastics"},
        {68, "Handball"},
        {69, "Horseback Riding"},
        {70, "Ice Skating"},
        {71, "Indoor Rowing"},
        {72, "Canoeing"},
        {73, "Driving"},
        {74, "Mountaineering"},
        {75, "Orienteering"},
        {76, "Rugby"},
        {78, "Ski Touring"},
        {79, "Stretching"},
        {80, "Telemark Skiing"},
        {81, "Track and Field"},
        {82, "Trail Running"},
        {83, "Open Water Swimming"},
        {84, "Nordic Walking"},
        {85, "Snow Shoeing"},
        {86, "Windsurfing"},
        {88, "Roller Skiing"},
        {89, "Standup Paddling"},
        {91, "Kite Surfing"},
        {92, "Paragliding"},
        {93, "Treadmill"},
        {94, "Frisbee"},
    };
    const auto found = std::lower_bound(std::begin(rows), std::end(rows), activityID,
                                        [](const Row& row, qint64 number) { return row.number < number; });
    // lower_bound returns the first row not below the number, so a miss lands past the end for
    // numbers above 94, or on a larger row: asking for 7 lands on 8.
    if (found == std::end(rows) || found->number != activityID)
        return std::nullopt;
    return QString::fromLatin1(found->typeId);
}

double timeIntervalFromTimestampString(QStringView text)
{
    const QList<QStringView> parts = text.split(u':');
    // Text without a colon, or with more than two, gives -1; empty text splits into one part and
    // so also gives -1.
    if (parts.size() != 2 && parts.size() != 3)
        return -1;
    double seconds = 0;
    for (const QStringView part : parts) {
        const QByteArray utf8 = part.toUtf8();
        // The running total is multiplied by 60 before each part is added, so "1:02:03" gives
        // (1*60+2)*60+3 = 3723 and "5:30" gives 330.
        seconds = seconds * 60 + XMLImport::numberOrZero(std::string_view(utf8.constData(), size_t(utf8.size())));
    }
    return seconds;
}

} // namespace SuuntoImport

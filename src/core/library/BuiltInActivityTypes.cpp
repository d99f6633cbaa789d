/*
 * Builds the built-in activity types from one static table of rows. Each row gives a name, a
 * category, a part-name group, an intensity assignment, two flags and the version that added it.
 * makeType turns a row into a type owned by the given store: its colour comes from the colour list
 * by the type's name, falling back to its category, and its part-name keys come from kPartNames at
 * the row's group. typesOfVersion keeps one version's rows in table order, and
 * defaultActivityTypes joins the base rows, each listed version's rows and finally "Other". Every
 * call makes new type objects; only the tables and lists are built once.
 */
#include "src/core/library/BuiltInActivityTypes.h"

#include "src/core/library/TarvikActivityTypes.h"

#include "framework/drawing/QZColorList.h"

namespace {

namespace Category = ActivityCategory;

// The part-name groups, in the order of kPartNames.
enum class Group {
    // Enumerators count from zero, Default at 0 through Rugby at 26, and index kPartNames
    // directly, so inserting one here shifts every later group's names unless kPartNames gets a
    // row at the same position.
    Default, Biking, Running, Section, Swimming, Power, Flying, Sailing, Golf, Basketball, Soccer, Football,
    Badminton, Tennis, Squash, Frisbee, Icehockey, Tabletennis, Baseball, Volleyball, Handball, Bowling, Boxing,
    Cricket, FieldHockey, RacquetBall, Rugby,
};

// Localisation keys of a group's part names; null where the group has no such name.
struct PartNames {
    // makeType hands these five keys to setPartNameKeys in declaration order, so swapping two
    // fields here swaps which slot of the type each key fills.
    const char* activityPartName;
    const char* exerciseName;
    const char* exerciseGroupName;
    const char* exerciseCountedUnitsName;
    const char* exerciseIsActiveName;
};

// The ball games from Basketball to Handball share the BALLGAME score key; only the last six
// groups, Bowling to Rugby, have no exercise name.
constexpr PartNames kPartNames[] = {
    {"AT:PN:DEFAULT:Part", "AT:EN:DEFAULT:Description", nullptr, "AT:NU:DEFAULT:Units", nullptr}, // Default
    {"AT:PN:BIKING:Lap", "AT:EN:BIKING:Description", nullptr, nullptr, nullptr}, // Biking
    {"AT:PN:RUNNING:Lap", "AT:EN:RUNNING:Interval", nullptr, nullptr, "AT:AN:RUNNING:Active"}, // Running
    {"AT:PN:SECTION:Section", "AT:EN:SECTION:Interval", nullptr, nullptr, "AT:AN:SECTION:Active"}, // Section
    {"AT:PN:SWIMMING:Length", "AT:EN:SWIMMING:Stroke", "AT:IN:SWIMMING:Interval", "AT:NU:SWIMMING:Strokes", "AT:AN:SWIMMING:Active"}, // Swimming
    {"AT:PN:POWER:Exercise", "AT:EN:POWER:Exercise", "AT:IN:POWER:Set", "AT:NU:POWER:Repetitions", "AT:AN:POWER:Active"}, // Power
    {"AT:PN:FLIGHT:Flight", "AT:EN:FLIGHT:Description", nullptr, nullptr, nullptr}, // Flying
    {"AT:PN:SAIL:Leg", "AT:EN:SAIL:Description", nullptr, "AT:NU:SAIL:Tacks", "AT:AN:SAIL:Active"}, // Sailing
    {"AT:PN:GOLF:Hole", "AT:EN:GOLF:Play", "AT:IN:GOLF:Round", "AT:NU:GOLF:Shots", "AT:AN:GOLF:Active"}, // Golf
    {"AT:PN:BASKETBALL:Quarter", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Basketball
    {"AT:PN:SOCCER:Half", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Soccer
    {"AT:PN:FOOTBALL:Quarter", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Football
    {"AT:PN:BADMINTON:Game", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Badminton
    {"AT:PN:TENNIS:Set", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Tennis
    {"AT:PN:SQUASH:Game", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Squash
    {"AT:PN:FRISBEE:Half", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Frisbee
    {"AT:PN:ICEHOCKEY:Third", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Icehockey
    {"AT:PN:TABLETENNIS:Set", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Tabletennis
    {"AT:PN:BASEBALL:Inning", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Baseball
    {"AT:PN:VOLLEYBALL:Set", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Volleyball
    {"AT:PN:HANDBALL:Half", "AT:EN:BALLGAME:Score", nullptr, nullptr, nullptr}, // Handball
    {"AT:PN:BOWLING:Frame", nullptr, nullptr, "AT:NU:BOWLING:Score", nullptr}, // Bowling
    {"AT:PN:BOXING:Round", nullptr, nullptr, "AT:NU:BOXING:Points", nullptr}, // Boxing
    {"AT:PN:CRICKET:Innings", nullptr, "AT:IN:CRICKET:Over", "AT:NU:CRICKET:Runs", nullptr}, // Cricket
    {"AT:PN:FIELDHOCKEY:Halve", nullptr, nullptr, "AT:NU:FIELDHOCKEY:Goals", nullptr}, // FieldHockey
    {"AT:PN:RACQUETBALL:Game", nullptr, nullptr, "AT:NU:RACQUETBALL:Points", nullptr}, // RacquetBall
    {"AT:PN:RUGBY:Halve", nullptr, nullptr, "AT:NU:RUGBY:Points", nullptr}, // Rugby
};
// Checks only the count, one entry per enumerator (Rugby is 26, so 27 entries): adding a group
// without a row fails to compile, but a row in the wrong place still compiles.
static_assert(std::size(kPartNames) == std::size_t(Group::Rugby) + 1);

// "Other" is made after every version's list.
constexpr int kAddedLast = -1;

struct Row {
    const char* name;
    // Refers to one of the ActivityCategory values; makeType passes it both as the type's category
    // and as the fallback colour name.
    const QString& category;
    // Selects the row of kPartNames whose keys the type receives.
    Group group;
    // Passed unchanged to activityTypeWithOwner; the table uses 0, 2, 3 and 4.
    qint32 intensityAssignment;
    // Set only for Sailing, Power Boating, Fishing and Hydrofoiling.
    bool usesNauticalUnits;
    // Set only for Exercise Biking and Roller Biking.
    bool alwaysUsesLocalTimezone;
    // typesOfVersion compares this exactly, so a row with a version that is not 0, not kAddedLast
    // and not in builtInActivityTypeVersions never reaches a new store.
    int version; // 0: the base list
};

// Hands out the static table and writes its length to count. The table is built on the first call
// and shared by every later one, and its row order is the order in which types come out within
// each version.
const Row* rows(std::size_t& count)
{
    // Rows with version 0 form the base list; the later blocks are grouped by the version that
    // added them, ending with "Other".
    static const Row table[] = {
        {"Biking", Category::Biking, Group::Biking, 2, false, false, 0},
        {"Cross Country Skiing", Category::WinterSports, Group::Running, 0, false, false, 0},
        {"Hiking", Category::Outdoors, Group::Section, 0, false, false, 0},
        {"Inline Skating", Category::Outdoors, Group::Running, 0, false, false, 0},
        {"Mountain Biking", Category::Biking, Group::Biking, 2, false, false, 0},
        {"Nordic Walking", Category::Outdoors, Group::Running, 0, false, false, 0},
        {"Rowing", Category::WaterSports, Group::Default, 0, false, false, 0},
        {"Running", Category::Running, Group::Running, 4, false, false, 0},
        {"Track Running", Category::Running, Group::Running, 4, false, false, 0},
        {"Trail Running", Category::Running, Group::Running, 4, false, false, 0},
        {"Mountain Running", Category::Running, Group::Running, 4, false, false, 0},
        {"Sailing", Category::WaterSports, Group::Sailing, 0, true, false, 0},
        {"Shopping", Category::Misc, Group::Default, 0, false, false, 0},
        {"Skiing", Category::WinterSports, Group::Section, 0, false, false, 0},
        {"Ski Touring", Category::WinterSports, Group::Section, 0, false, false, 0},
        {"Snow Shoeing", Category::WinterSports, Group::Section, 0, false, false, 0},
        {"Swimming", Category::WaterSports, Group::Swimming, 3, false, false, 0},
        {"Walking", Category::Outdoors, Group::Section, 0, false, false, 0},
        {"Climbing", Category::Outdoors, Group::Section, 0, false, false, 0},
        {"Golfing", Category::BallGame, Group::Golf, 0, false, false, 0},
        {"Gymnastics", Category::Indoors, Group::Power, 0, false, false, 0},
        {"Horseback Riding", Category::Outdoors, Group::Section, 0, false, false, 0},
        {"Ice Skating", Category::WinterSports, Group::Running, 0, false, false, 0},
        {"Mountaineering", Category::Outdoors, Group::Section, 0, false, false, 0},
        {"Paddling", Category::WaterSports, Group::Default, 0, false, false, 0},
        {"Power", Category::Indoors, Group::Power, 0, false, false, 0},
        {"Sledging", Category::WinterSports, Group::Section, 0, false, false, 0},
        {"Hang-Gliding", Category::Misc, Group::Flying, 0, false, false, 0},
        {"Paragliding", Category::Misc, Group::Flying, 0, false, false, 0},
        {"Workout", Category::Indoors, Group::Power, 0, false, false, 0},
        {"Exercise Biking", Category::Biking, Group::Biking, 0, false, true, 0},
        {"Treadmill", Category::Running, Group::Running, 0, false, false, 0},
        {"Kickboarding", Category::Outdoors, Group::Running, 0, false, false, 0},
        {"Flying", Category::Misc, Group::Flying, 0, false, false, 0},
        {"Snowboarding", Category::WinterSports, Group::Section, 0, false, false, 0},
        {"Surfing", Category::WaterSports, Group::Default, 0, false, false, 0},
        {"Windsurfing", Category::WaterSports, Group::Default, 0, false, false, 0},
        {"Power Boating", Category::WaterSports, Group::Default, 0, true, false, 0},
        {"Fishing", Category::WaterSports, Group::Default, 0, true, false, 0},
        {"Motorcycling", Category::Misc, Group::Biking, 0, false, false, 0},
        {"Waterskiing", Category::WaterSports, Group::Section, 0, false, false, 0},
        {"Driving", Category::Misc, Group::Section, 0, false, false, 0},
        {"Basketball", Category::BallGame, Group::Basketball, 0, false, false, 0},
        {"Football", Category::BallGame, Group::Football, 0, false, false, 0},
        {"Soccer", Category::BallGame, Group::Soccer, 0, false, false, 0},
        {"Bicycle Touring", Category::Biking, Group::Biking, 0, false, false, 0},
        {"Badminton", Category::BallGame, Group::Badminton, 0, false, false, 0},
        {"Squash", Category::BallGame, Group::Squash, 0, false, false, 0},
        {"Tennis", Category::BallGame, Group::Tennis, 0, false, false, 0},
        {"Pilates", Category::Indoors, Group::Power, 0, false, false, 0},
        {"Yoga", Category::Indoors, Group::Power, 0, false, false, 0},
        {"Weightlifting", Category::Indoors, Group::Power, 0, false, false, 0},
        {"Elliptical", Category::Indoors, Group::Running, 0, false, false, 0},
        {"Roller Biking", Category::Biking, Group::Biking, 2, false, true, 0},
        {"Couple Dancing", Category::Indoors, Group::Default, 0, false, false, 0},
        {"Dancing", Category::Indoors, Group::Default, 0, false, false, 0},
        {"Frisbee", Category::Outdoors, Group::Frisbee, 0, false, false, 0},
        {"Ice Hockey", Category::WinterSports, Group::Icehockey, 0, false, false, 0},
        {"Skateboarding", Category::Outdoors, Group::Section, 0, false, false, 0},
        {"Skyrunning", Category::Running, Group::Running, 4, false, false, 0},
        {"Snorkeling", Category::WaterSports, Group::Section, 0, false, false, 0},
        {"Scuba Diving", Category::WaterSports, Group::Section, 0, false, false, 0},
        {"Table Tennis", Category::BallGame, Group::Tabletennis, 0, false, false, 0},
        {"Baseball", Category::BallGame, Group::Baseball, 0, false, false, 0},
        {"Volleyball", Category::BallGame, Group::Volleyball, 0, false, false, 0},
        {"Beach Volleyball", Category::BallGame, Group::Volleyball, 0, false, false, 0},
        {"Handball", Category::BallGame, Group::Handball, 0, false, false, 0},
        {"BMX", Category::Biking, Group::Biking, 2, false, false, 0},
        {"Spinning", Category::Biking, Group::Biking, 0, false, false, 0},
        {"Free Running", Category::Running, Group::Running, 4, false, false, 0},
        {"Track Cycling", Category::Biking, Group::Biking, 2, false, false, 0},
        {"Road Cycling", Category::Biking, Group::Biking, 2, false, false, 0},
        {"Aerobics", Category::Indoors, Group::Power, 0, false, false, 322},
        {"Bowling", Category::BallGame, Group::Bowling, 0, false, false, 322},
        {"Boxing", Category::Indoors, Group::Boxing, 0, false, false, 322},
        {"Canoeing", Category::WaterSports, Group::Default, 0, false, false, 322},
        {"Cheerleading", Category::Misc, Group::Default, 0, false, false, 322},
        {"Circuit Training", Category::Indoors, Group::Power, 0, false, false, 322},
        {"Combat Sport", Category::Indoors, Group::Default, 0, false, false, 322},
        {"Cricket", Category::BallGame, Group::Cricket, 0, false, false, 322},
        {"Field Hockey", Category::BallGame, Group::FieldHockey, 0, false, false, 322},
        {"Free Diving", Category::WaterSports, Group::Default, 0, false, false, 322},
        {"Indoor Rowing", Category::Indoors, Group::Default, 0, false, false, 322},
        {"Kayaking", Category::WaterSports, Group::Default, 0, false, false, 322},
        {"Kite Surfing", Category::WaterSports, Group::Default, 0, false, false, 322},
        {"Open Water Swimming", Category::WaterSports, Group::Swimming, 0, false, false, 322},
        {"Orienteering", Category::Running, Group::Running, 4, false, false, 322},
        {"Racquetball", Category::BallGame, Group::RacquetBall, 0, false, false, 322},
        {"Roller Skiing", Category::Outdoors, Group::Running, 0, false, false, 322},
        {"Rugby", Category::BallGame, Group::Rugby, 0, false, false, 322},
        {"Softball", Category::BallGame, Group::Baseball, 0, false, false, 322},
        {"Standup Paddling", Category::WaterSports, Group::Default, 0, false, false, 322},
        {"Stretching", Category::Indoors, Group::Default, 0, false, false, 322},
        {"Telemark Skiing", Category::WinterSports, Group::Section, 0, false, false, 322},
        {"Track and Field", Category::Running, Group::Running, 0, false, false, 322},
        {"Unicycling", Category::Biking, Group::Biking, 2, false, false, 322},
        {"Cyclo-Cross", Category::Biking, Group::Biking, 2, false, false, 340},
        {"Hand Cycling", Category::Biking, Group::Biking, 2, false, false, 340},
        {"Recumbent Cycling", Category::Biking, Group::Biking, 2, false, false, 340},
        {"Stair Climbing", Category::Running, Group::Running, 0, false, false, 340},
        {"Geocaching", Category::Outdoors, Group::Section, 0, false, false, 340},
        {"Indoor Skiing", Category::WinterSports, Group::Section, 0, false, false, 340},
        {"Crossfit", Category::Indoors, Group::Power, 0, false, false, 400},
        {"E-Biking", Category::Biking, Group::Biking, 0, false, false, 440},
        {"Skydiving", Category::Misc, Group::Flying, 0, false, false, 440},
        {"Snowmobiling", Category::Misc, Group::Biking, 0, false, false, 440},
        {"Wakeboarding", Category::WaterSports, Group::Default, 0, false, false, 440},
        {"Rafting", Category::WaterSports, Group::Default, 0, false, false, 440},
        {"Floorclimbing", Category::Indoors, Group::Section, 0, false, false, 440},
        {"Hydrofoiling", Category::WaterSports, Group::Sailing, 0, true, false, 440},
        {"Gravel Biking", Category::Biking, Group::Biking, 0, false, false, 500},
        {"Dog Walking", Category::Outdoors, Group::Section, 0, false, false, 531},
        {"Other", Category::Misc, Group::Section, 0, false, false, kAddedLast},
    };
    count = std::size(table);
    return table;
}

// A null pointer from kPartNames becomes a null QString; any other key is read as Latin-1, which
// the ASCII keys fit.
QString key(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
}

TarvikActivityType::Ref makeType(const Row& row, TarvikActivityTypes* owner, const QZColorList& colors)
{
    // Used as both the id and the display name, and it also yields the image name: "Mountain
    // Biking" gives "atb_mountainbiking".
    const QString name = QString::fromLatin1(row.name);
    // A colour found for the type itself, looked up with the "at_" prefix argument, wins; only
    // when that comes back null is the category's colour used, looked up with no prefix.
    platform::Color color = TarvikActivityTypes::colorWithName(name, QStringLiteral("at_"), colors);
    if (color.isNull())
        color = TarvikActivityTypes::colorWithName(row.category, QString(), colors);
    auto type = TarvikActivityType::activityTypeWithOwner(owner, name, name, defaultImageNameForTypeName(name),
                                                          row.category, color, row.intensityAssignment,
                                                          row.usesNauticalUnits, row.alwaysUsesLocalTimezone);
    // The cast is in range for every Group value, because the static_assert above requires one
    // entry per enumerator.
    const PartNames& names = kPartNames[std::size_t(row.group)];
    // Groups with no given name pass a null key for that slot: Swimming fills all five slots,
    // Biking only the first two.
    type->setPartNameKeys(key(names.activityPartName), key(names.exerciseName), key(names.exerciseGroupName),
                          key(names.exerciseCountedUnitsName), key(names.exerciseIsActiveName));
    return type;
}

// Scans the whole table once and keeps the rows whose version equals the argument, in table order;
// a version that no row carries, such as 341, yields an empty list.
QList<TarvikActivityType::Ref> typesOfVersion(int version, TarvikActivityTypes* owner, const QZColorList& colors)
{
    std::size_t count = 0;
    const Row* table = rows(count);
    QList<TarvikActivityType::Ref> types;
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].version == version)
            types.append(makeType(table[i], owner, colors));
    return types;
}

} // namespace

const QList<int>& builtInActivityTypeVersions()
{
    // Oldest first, and each value is the version of at least one row, so the only rows these
    // versions miss are those with version 0 or kAddedLast, which defaultActivityTypes fetches
    // separately.
    static const QList<int> versions = {322, 340, 400, 440, 500, 531};
    return versions;
}

// Makes eight passes over the table: version 0, then 322, 340, 400, 440, 500 and 531, then
// kAddedLast. Every row carries one of these versions, so each built-in type appears exactly once,
// with "Other" last.
QList<TarvikActivityType::Ref> defaultActivityTypes(TarvikActivityTypes* owner, const QZColorList& colors)
{
    QList<TarvikActivityType::Ref> types = typesOfVersion(0, owner, colors);
    for (int version : builtInActivityTypeVersions())
        types += typesOfVersion(version, owner, colors);
    types += typesOfVersion(kAddedLast, owner, colors);
    return types;
}

QList<TarvikActivityType::Ref> defaultActivityTypesAddedInVersion(int version, TarvikActivityTypes* owner,
                                                                  const QZColorList& colors)
{
    // Versions at or below zero give an empty list, so the base list and "Other" (kAddedLast, -1)
    // never come back from here; 340, for example, yields the six types from Cyclo-Cross to Indoor
    // Skiing.
    return version > 0 ? typesOfVersion(version, owner, colors) : QList<TarvikActivityType::Ref>();
}

const QStringList& defaultIdsOfTypesUsingPace()
{
    // Each entry is the name of a table row, because a built-in id is its name; the list is built
    // once, on first use.
    static const QStringList ids = {
        QStringLiteral("Hiking"),         QStringLiteral("Nordic Walking"), QStringLiteral("Running"),
        QStringLiteral("Track Running"),  QStringLiteral("Trail Running"),  QStringLiteral("Mountain Running"),
        QStringLiteral("Snow Shoeing"),   QStringLiteral("Swimming"),       QStringLiteral("Climbing"),
        QStringLiteral("Mountaineering"), QStringLiteral("Treadmill"),      QStringLiteral("Soccer"),
        QStringLiteral("Elliptical"),     QStringLiteral("Skyrunning"),     QStringLiteral("Free Running"),
        QStringLiteral("Orienteering"),   QStringLiteral("Track and Field"),
    };
    return ids;
}

QString defaultImageNameForTypeName(const QString& name)
{
    // Lower-cases first and then drops only blanks and hyphens: "Hang-Gliding" gives
    // "atb_hanggliding" and "Track and Field" gives "atb_trackandfield".
    QString simplified = name.toLower();
    simplified.remove(QLatin1Char(' '));
    simplified.remove(QLatin1Char('-'));
    return QStringLiteral("atb_") + simplified;
}

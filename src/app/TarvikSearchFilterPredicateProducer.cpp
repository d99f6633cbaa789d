/*
 * Turns a typed filter text into a predicate over activity fields. The text is cut at the first
 * comma or semicolon it contains, and blank parts are dropped. A part with an operator between a
 * key and a value becomes a comparison on the field mapped from its short key. Its value is first
 * converted from the units shown to the units activities store. A part without one becomes an OR
 * of case-insensitive "contains" tests over seven text fields. Two or more part predicates are
 * joined with AND. The same field tables give the search interface localised names, operators and
 * unit names.
 */
#include "src/app/TarvikSearchFilterPredicateProducer.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/common/transformers/UnitFactors.h"
#include "platform/core/Localization.h"
#include "platform/core/NumberParsing.h"

using platform::CompoundPredicate;
using platform::PredicateOperatorType;
using platform::PredicateRef;

namespace {

// The word search looks in these fields, in this order.
const QStringList& wordSearchKeyPaths()
{
    static const QStringList keyPaths = {
        QStringLiteral("regionInfoCountryCode"), QStringLiteral("regionInfoDivision"), QStringLiteral("regionInfoCity"),
        QStringLiteral("location"),              QStringLiteral("route"),              QStringLiteral("notes"),
        QStringLiteral("tagList"),
    };
    return keyPaths;
}

// The short keys whose value is text; they search (contains) rather than compare.
bool isTextSearchKey(const QString& key)
{
    // These match the text entries of the field table; for them "=" becomes a "contains" test and
    // every other operator becomes "not equal".
    static const QStringList keys = {QStringLiteral("cc"), QStringLiteral("div"), QStringLiteral("city"),
                                     QStringLiteral("loc"), QStringLiteral("rt"), QStringLiteral("nt"),
                                     QStringLiteral("tag")};
    return keys.contains(key);
}

// Blanks, line ends and separators of the other kind make no term: a text of nothing else
// filters nothing.
bool isOnlySeparatorsAndBlanks(const QString& part)
{
    // An empty part also counts: the filter "," splits into two empty parts, leaves no components,
    // and gives no predicate.
    for (const QChar character : part)
        if (!character.isSpace() && character != QLatin1Char(',') && character != QLatin1Char(';'))
            return false;
    return true;
}

// Text fields offer only "=" and "<>", numeric fields offer six operators, and the unit name is
// stored only when non-empty, so a date has none.
QVariantMap searchFieldRecord(const QString& keyPath, const QString& nameKey, bool numeric, const QString& unitName)
{
    static const QStringList textOperators = {QStringLiteral("="), QStringLiteral("<>")};
    static const QStringList numberOperators = {QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("="),
                                                QStringLiteral("<="), QStringLiteral("<"), QStringLiteral("<>")};
    QVariantMap record{
        {kTarvikSearchFilterPredicateActivityPropertyKey, keyPath},
        {kTarvikSearchFilterPredicateDescriptionKey, platform::localized(nameKey)},
        {kTarvikSearchFilterPredicateOperatorsKey, numeric ? numberOperators : textOperators},
    };
    if (!unitName.isEmpty())
        record.insert(kTarvikSearchFilterUnitNameKey, unitName);
    return record;
}

QVariantMap searchOperatorRecord(const char* text, PredicateOperatorType type)
{
    // The operator type is stored as an int and read back with toInt in
    // rangeOfOperatorInFilterComponent.
    return {{kTarvikSearchFilterOperatorStringKey, QString::fromLatin1(text)},
            {kTarvikSearchFilterOperatorPredicateTypeKey, int(type)}};
}

// Parses the typed number and converts it from the distance unit shown to the model value;
// smallUnit selects the small distance unit, which ascent and descent use.
double metresFromDistanceText(const QString& text, bool smallUnit)
{
    DistanceValueTransformer transformer;
    transformer.setUsesSmallUnit(smallUnit);
    return transformer.modelValue(platform::NumberParsing::doubleValue(text));
}

} // namespace

TarvikSearchFilterPredicateProducer::TarvikSearchFilterPredicateProducer()
{
    // Date values are parsed in the locale's short date style with no time part.
    m_dateFormatter.setDateStyle(platform::DateFormatter::DateStyle::Short);
    m_dateFormatter.setTimeStyle(platform::DateFormatter::DateStyle::None);
}

// ---- tables ---------------------------------------------------------------------------------

const TarvikSearchFilterPredicateProducer::SearchQueryFields& TarvikSearchFilterPredicateProducer::availableSearchQueryFields()
{
    // Built once, on the first call, with the unit names in force at that moment;
    // availableSearchQueryFieldsUsingCurrentUnits builds a fresh table each time.
    static const SearchQueryFields fields = availableSearchQueryFieldsUsingCurrentUnits();
    return fields;
}

TarvikSearchFilterPredicateProducer::SearchQueryFields
TarvikSearchFilterPredicateProducer::availableSearchQueryFieldsUsingCurrentUnits()
{
    // Unit names are read from the shared preferences when this is called, so they follow the
    // current unit choice.
    const AppPreferences& units = AppPreferences::sharedPreferences();
    const auto unit = [](const char* key) { return platform::localized(QString::fromLatin1(key)); };
    const auto text = [](const char* keyPath, const char* nameKey) {
        return searchFieldRecord(QString::fromLatin1(keyPath), QString::fromLatin1(nameKey), false, {});
    };
    const auto number = [](const char* keyPath, const char* nameKey, const QString& unitName) {
        return searchFieldRecord(QString::fromLatin1(keyPath), QString::fromLatin1(nameKey), true, unitName);
    };
    // The short keys are lower case; typed keys are lowercased before any lookup, so "HR" finds
    // "hr".
    return {
        {QStringLiteral("cc"), text("regionInfoCountryCode", "ACT:NAME:RegionCountry")},
        {QStringLiteral("div"), text("regionInfoDivision", "ACT:NAME:RegionDivision")},
        {QStringLiteral("city"), text("regionInfoCity", "ACT:NAME:RegionCity")},
        {QStringLiteral("loc"), text("location", "ACT:NAME:Location")},
        {QStringLiteral("rt"), text("route", "ACT:NAME:Route")},
        {QStringLiteral("nt"), text("notes", "ACT:NAME:Notes")},
        {QStringLiteral("tag"), text("tagList", "ACT:NAME:Tags")},
        {QStringLiteral("dt"), number("date", "ACT:NAME:Date", {})},
        {QStringLiteral("t"), number("duration", "Active Duration", units.timeIntervalUnitName())},
        {QStringLiteral("d"), number("distance", "Active Distance", units.distanceUnitName())},
        {QStringLiteral("sp"), number("averageSpeed", "Average Speed", units.speedUnitName())},
        {QStringLiteral("pc"), number("averagePace", "Average Pace", units.paceUnitName())},
        {QStringLiteral("asc"), number("ascent", "Ascent", units.smallDistanceUnitName())},
        {QStringLiteral("dsc"), number("descent", "Descent", units.smallDistanceUnitName())},
        {QStringLiteral("cal"), number("calories", "Calories", unit("UNIT:kcal"))},
        {QStringLiteral("pw"), number("averagePower", "Average Power", unit("UNIT:watt"))},
        {QStringLiteral("hr"), number("averageHeartrate", "Average Heart Rate", unit("UNIT:bpm"))},
        {QStringLiteral("cd"), number("averageCadence", "Average Cadence", unit("UNIT:rpm"))},
        {QStringLiteral("temp"), number("weatherData.temperature", "Temperature", units.temperatureUnitName())},
        {QStringLiteral("wind"), number("weatherData.windSpeed", "Wind Speed", units.speedUnitName())},
    };
}

const QList<QVariantMap>& TarvikSearchFilterPredicateProducer::searchFilterOperators()
{
    // Longer texts first, so that "<=" and "<>" are not read as "<".
    static const QList<QVariantMap> operators = {
        searchOperatorRecord("<=", PredicateOperatorType::LessThanOrEqualTo),
        searchOperatorRecord(">=", PredicateOperatorType::GreaterThanOrEqualTo),
        searchOperatorRecord("<>", PredicateOperatorType::NotEqualTo),
        searchOperatorRecord("<", PredicateOperatorType::LessThan),
        searchOperatorRecord("=", PredicateOperatorType::EqualTo),
        searchOperatorRecord(">", PredicateOperatorType::GreaterThan),
    };
    return operators;
}

// ---- text to predicate ----------------------------------------------------------------------

PredicateRef TarvikSearchFilterPredicateProducer::predicateForSearchFilter(const QString& text) const
{
    // An empty text gives no predicate, meaning no filtering.
    if (text.isEmpty())
        return nullptr;
    const std::optional<QStringList> components = makeSearchFilterStringComponents(text);
    if (!components)
        return nullptr;
    QList<PredicateRef> predicates = makePredicatesFromSearchComponents(*components);
    // When no component yields a predicate, the result is null as well.
    if (predicates.isEmpty())
        return nullptr;
    // A single predicate is returned without an AND wrapper.
    if (predicates.size() == 1)
        return predicates.first();
    return CompoundPredicate::andPredicate(std::move(predicates));
}

std::optional<QString> TarvikSearchFilterPredicateProducer::separatorUsedInFilter(const QString& text)
{
    // Only the first separator found counts: "a,b;c" splits at commas into "a" and "b;c".
    for (const QChar character : text)
        if (character == QLatin1Char(',') || character == QLatin1Char(';'))
            return QString(character);
    return std::nullopt;
}

std::optional<QStringList> TarvikSearchFilterPredicateProducer::makeSearchFilterStringComponents(const QString& text)
{
    const std::optional<QString> separator = separatorUsedInFilter(text);
    // With no separator, the whole text is one component.
    const QStringList parts = separator ? text.split(*separator) : QStringList{text};
    QStringList components;
    for (const QString& part : parts)
        if (!isOnlySeparatorsAndBlanks(part))
            components << part; // kept as typed: a word search looks for its blanks too
    if (components.isEmpty())
        return std::nullopt;
    return components;
}

QList<PredicateRef> TarvikSearchFilterPredicateProducer::makePredicatesFromSearchComponents(const QStringList& components) const
{
    QList<PredicateRef> predicates;
    for (const QString& component : components)
        if (PredicateRef predicate = makeSearchFilterPredicateFromComponent(component))
            predicates << predicate;
    return predicates;
}

PredicateRef TarvikSearchFilterPredicateProducer::makeSearchFilterPredicateFromComponent(const QString& component) const
{
    // The type starts as EqualTo and is changed only when the split succeeds.
    QString key;
    QString value;
    PredicateOperatorType type = PredicateOperatorType::EqualTo;
    // A component without a usable operator is searched as a word, untrimmed, in every text field.
    if (!splitSearchFilterComponent(component, key, value, type))
        return wordSearchPredicate(component);
    const QString shortKey = key.toLower();
    // The conversion may also change the type; for text keys, "=" becomes "contains".
    const QVariant converted = filterExpressionValueFromString(value, shortKey, type);
    // A key missing from the field table is compared against the location field.
    return comparisonPredicateWithKey(activityKeyFromSearchFilterKey(shortKey), converted, type);
}

PredicateRef TarvikSearchFilterPredicateProducer::wordSearchPredicate(const QString& word) const
{
    QList<PredicateRef> fields;
    // One case-insensitive "contains" test per field, ORed together, so a match in any single
    // field is enough.
    for (const QString& keyPath : wordSearchKeyPaths())
        fields << comparisonPredicateWithKey(keyPath, word, PredicateOperatorType::Contains);
    return CompoundPredicate::orPredicate(std::move(fields));
}

bool TarvikSearchFilterPredicateProducer::splitSearchFilterComponent(const QString& component, QString& expressionKey,
                                                                     QString& expressionValue, PredicateOperatorType& type)
{
    // The caller's outputs stay unchanged whenever this returns false.
    PredicateOperatorType found = type;
    const TextRange range = rangeOfOperatorInFilterComponent(component, searchFilterOperators(), found);
    const qsizetype end = range.location + range.length;
    // The split is refused when no operator is found, when it starts the component (">5" has no
    // key) or when it ends it ("d>"). "d> " passes, and its value trims to empty.
    if (!range.found() || range.location == 0 || end >= component.size())
        return false;
    expressionKey = component.left(range.location).trimmed();
    expressionValue = component.mid(end).trimmed();
    type = found;
    return true;
}

TarvikSearchFilterPredicateProducer::TextRange
TarvikSearchFilterPredicateProducer::rangeOfOperatorInFilterComponent(const QString& component,
                                                                      const QList<QVariantMap>& operators,
                                                                      PredicateOperatorType& type)
{
    // Operators are tried in table order; the first one that occurs anywhere wins, not the
    // leftmost, so "nt=a<b" splits at "<" into key "nt=a" and value "b".
    for (const QVariantMap& record : operators) {
        const QString text = record.value(kTarvikSearchFilterOperatorStringKey).toString();
        if (text.isEmpty())
            continue;
        const qsizetype location = component.indexOf(text);
        if (location < 0)
            continue;
        // The range is the first occurrence of that operator text; a default TextRange means
        // nothing was found.
        type = PredicateOperatorType(record.value(kTarvikSearchFilterOperatorPredicateTypeKey).toInt());
        return {location, text.size()};
    }
    return {};
}

QString TarvikSearchFilterPredicateProducer::activityKeyFromSearchFilterKey(const QString& key)
{
    const SearchQueryFields& fields = availableSearchQueryFields();
    // For example, "rt" gives "route", and an unknown key such as "xyz" gives "location".
    const auto field = fields.constFind(key.toLower());
    if (field == fields.constEnd())
        return QStringLiteral("location");
    return field->value(kTarvikSearchFilterPredicateActivityPropertyKey).toString();
}

QVariant TarvikSearchFilterPredicateProducer::filterExpressionValueFromString(const QString& text, const QString& key,
                                                                           PredicateOperatorType& type) const
{
    const QString shortKey = key.toLower();
    if (isTextSearchKey(shortKey)) {
        // For example, "loc=park" becomes location contains "park", and "loc<park" becomes
        // location not equal to "park".
        type = type == PredicateOperatorType::EqualTo ? PredicateOperatorType::Contains : PredicateOperatorType::NotEqualTo;
        return text;
    }
    if (shortKey == QLatin1String("dt")) {
        // The start of the day in the locale's short date; no value when the text is no such date.
        if (const std::optional<platform::Date> date = m_dateFormatter.dateFromString(text))
            return QVariant::fromValue(*date);
        // A text that is not a short date gives an empty value.
        return {};
    }
    // The duration is parsed from a time text such as one typed in the duration field.
    if (shortKey == QLatin1String("t"))
        return TimeIntervalValueTransformer::timeIntervalForString(text);
    if (shortKey == QLatin1String("d"))
        return metresFromDistanceText(text, false);
    if (shortKey == QLatin1String("asc") || shortKey == QLatin1String("dsc"))
        return metresFromDistanceText(text, true);
    // Speed and wind share the speed transformer, so both take the speed unit shown.
    if (shortKey == QLatin1String("sp") || shortKey == QLatin1String("wind"))
        return SpeedValueTransformer().modelValue(platform::NumberParsing::doubleValue(text));
    if (shortKey == QLatin1String("temp"))
        return TemperatureValueTransformer().modelValue(platform::NumberParsing::doubleValue(text));
    if (shortKey == QLatin1String("pc")) {
        // Activities keep their pace in seconds per kilometre.
        const double perUnit = TimeIntervalValueTransformer::timeIntervalForString(text);
        // With non-metric speed units, the pace typed is per mile: 8:00, which is 480 s per mile,
        // becomes 480 / kKilometresPerMile ≈ 298 s per kilometre.
        return AppPreferences::sharedPreferences().metricUnitsForSpeed() ? perUnit
                                                                         : perUnit / unitfactor::kKilometresPerMile;
    }
    // The remaining keys (calories, power, heart rate, cadence), plus any unknown key, are parsed
    // as whole numbers.
    return platform::NumberParsing::longLongValue(text);
}

PredicateRef TarvikSearchFilterPredicateProducer::comparisonPredicateWithKey(const QString& keyPath, const QVariant& value,
                                                                            PredicateOperatorType type)
{
    // Only string values compare without regard to case; numbers and dates compare plainly.
    const bool isText = value.metaType() == QMetaType::fromType<QString>();
    const platform::ComparisonPredicateOptions options = isText ? platform::CaseInsensitivePredicateOption : 0u;
    return platform::ComparisonPredicate::withKeyPath(keyPath, type, value, options);
}

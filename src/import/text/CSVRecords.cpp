/*
 * Turns already-split CSV rows into model data for three layouts: activity summary rows become new
 * Activity objects, athlete log rows become weight history items, and MotoACTV rows become track
 * points. Headers are matched to layout mappings once with mappingsOfColumns, then each row's
 * fields are paired with those mappings by pairFields and handed to one of the record readers.
 * Each reader dispatches every field to a file-local importer chosen by the mapping's context
 * address or key, then decides whether the record is kept. MotoACTV reading carries state from row
 * to row through a MotoACTVPrevious that the caller keeps across calls.
 */
#include "src/import/text/CSVRecords.h"

#include "framework/common/DateParsing.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/map/QZMapCountryIndex.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/text/TextValues.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace TextImport {

namespace {

double roundedIfInteger(double value, const CSVImportColumnMapping& mapping)
{
    // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return mapping.isInt ? std::round(value) : value;
}

// A text value of the summary table: a quoted field loses its quotes ("" stands for one).
QString unquotedSummaryText(QStringView text)
{
    // At least two characters are required so that a lone quote is not taken as both the opening
    // and the closing one; for example "a ""b""" gives a "b".
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        return text.sliced(1, text.size() - 2).toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text.toString();
}

// Display units of the user's options back to the model's.
std::optional<double> summaryNumberInModelUnits(CSVImportContext context, double value)
{
    // Contexts are compared by address, so the identity of each global context object selects the
    // conversion. Unlisted contexts such as ratings pass through unchanged, so a value is always
    // returned.
    if (context == &kTarvikDataImportCSVActivitySummaryRawDistanceContext ||
        context == &kTarvikDataImportCSVActivitySummaryDistanceContext)
        return DistanceValueTransformer().modelValue(value);
    if (context == &kTarvikDataImportCSVActivitySummaryAverageSpeedContext ||
        context == &kTarvikDataImportCSVActivitySummaryMinSpeedContext ||
        context == &kTarvikDataImportCSVActivitySummaryMaxSpeedContext)
        return SpeedValueTransformer().modelValue(value);
    if (context == &kTarvikDataImportCSVActivitySummaryAscentContext ||
        context == &kTarvikDataImportCSVActivitySummaryDescentContext)
        return SmallDistanceValueTransformer().modelValue(value);
    if (context == &kTarvikDataImportCSVActivitySummaryWeatherTemperatureContext)
        return TemperatureValueTransformer().modelValue(value);
    return value;
}

void setSummaryNumber(Activity& activity, const CSVImportColumnMapping& mapping, double value)
{
    // Temperature and condition are written only when the activity already has weather data;
    // otherwise the value is dropped.
    if (mapping.context == &kTarvikDataImportCSVActivitySummaryWeatherTemperatureContext) {
        if (activity.weatherData())
            activity.weatherData()->setTemperature(value);
    } else if (mapping.context == &kTarvikDataImportCSVActivitySummaryRatingContext) {
        activity.setRating(value);
    } else {
        // Remaining numbers are stored under mapping.key through key-value coding.
        activity.setValueForKey(QVariant(value), mapping.key);
    }
}

void setSummaryText(Activity& activity, const CSVImportColumnMapping& mapping, const QString& text)
{
    if (mapping.context == &kTarvikDataImportCSVActivitySummaryNotesContext)
        TarvikDataImport::addNotes(text, &activity);
    else if (mapping.context == &kTarvikDataImportCSVActivitySummaryTagsContext)
        activity.setTagList(text);
    else if (mapping.context == &kTarvikDataImportCSVActivitySummaryWeatherConditionContext) {
        if (activity.weatherData())
            activity.weatherData()->setCondition(text);
    } else if (mapping.context == &kTarvikDataImportCSVActivitySummaryTimeZoneNameContext)
        activity.setTimeZoneName(text);
    else
        activity.setValueForKey(QVariant(text), mapping.key);
}

// Returns whether a value was stored, but the record reader ignores the result; a date field
// returns false even after setting the date.
bool importCSVActivitySummaryField(TarvikDataImport& data, QStringView text, Activity& activity,
                                   const CSVImportColumnMapping& mapping)
{
    if (text.isEmpty())
        return false;
    if (mapping.context == &kTarvikDataImportCSVActivitySummaryDateContext) {
        // An unreadable date sets the date to empty, which makes importCSVActivitySummaryRecord
        // reject the row.
        activity.setDate(localDateFromCSVText(text));
        return false;
    }
    if (mapping.isInt || mapping.isDouble || mapping.isTimeInterval) {
        double value = mapping.isTimeInterval ? TimeIntervalValueTransformer::timeIntervalForString(text.toString())
                                              : numberOrZero(text);
        // Rounding happens before the unit conversion, so an integer column in display units can
        // still yield a fractional model value.
        if (mapping.isInt)
            value = std::round(value);
        // Infinite or NaN results are dropped rather than stored.
        if (!std::isfinite(value))
            return false;
        setSummaryNumber(activity, mapping, *summaryNumberInModelUnits(mapping.context, value));
        return true;
    }
    if (mapping.isArray) {
        // Equipment ids are split on commas without trimming, so "a, b" gives "a" and " b".
        activity.setImportEquipmentIds(unquotedSummaryText(text).split(QLatin1Char(',')));
        return true;
    }
    QString value = unquotedSummaryText(text);
    // The text must name a known activity type; it is replaced by that type's unique id, and an
    // unknown type leaves the field unset.
    if (mapping.context == &kTarvikDataImportCSVActivitySummaryActivityTypeContext) {
        const auto type = data.activityTypes() ? data.activityTypes()->activityTypeForId(value) : nullptr;
        if (!type)
            return false;
        value = type->uniqueId();
    } else if (mapping.context == &kTarvikDataImportCSVActivitySummaryRegionInfoCountryCodeContext) {
        // The country code is looked up in the ISO index and stored as its three-letter code; an
        // unknown code leaves the field unset.
        const auto country = QZMapCountryIndex::countryISOIndex().value(value);
        if (!country)
            return false;
        value = country->ISO3Code();
    }
    setSummaryText(activity, mapping, value);
    return true;
}

// Returns true only when a measure value was stored; a date alone returns false, so a row holding
// only a date is rejected.
bool importCSVAthleteLogField(QStringView text, TarvikAthleteWeightHistoryItem& item,
                              const CSVImportColumnMapping& mapping)
{
    if (mapping.isDate) {
        item.setDate(localDateFromCSVText(text));
        return false;
    }
    const std::optional<AthleteMeasure> measure = TarvikAthleteWeightHistoryItem::measureForKey(mapping.key);
    // Keys that name no athlete measure are ignored.
    if (!measure)
        return false;
    // valueFactor scales the text first, then integer columns are rounded: 70.4 with factor 1
    // becomes 70.
    const double value = roundedIfInteger(numberOrZero(text) * mapping.valueFactor, mapping);
    item.setValue(*measure, mapping.isInt ? AthleteLogNumber(TrackPointNumber::toInteger(value)) : AthleteLogNumber(value));
    return true;
}

// The values of one MotoACTV row.
struct MotoACTVRow {
    // Set only when the row's second is later than the previous accepted one.
    std::optional<platform::Date> time;
    // Zero coordinates are kept empty and count as no position.
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
    // The record reader treats a TrackPointNumber that tests false as a missing reading.
    TrackPointNumber distance;
    TrackPointNumber speed;
    TrackPointNumber temperature;
    TrackPointNumber heartrate;
    TrackPointNumber cadence;
    TrackPointNumber power;
};

TrackPointNumber motoACTVNumber(double value, const CSVImportColumnMapping& mapping)
{
    // Integer mappings have already been rounded by roundedIfInteger before reaching here.
    return mapping.isInt ? TrackPointNumber(TrackPointNumber::toInteger(value)) : TrackPointNumber(value);
}

void importCSVMotoACTVField(QStringView field, const CSVImportColumnMapping& mapping, MotoACTVPrevious& previous,
                            MotoACTVRow& row)
{
    const QStringView text = trimmedOfQuotes(field);
    if (text.isEmpty())
        return;
    if (mapping.isEpochDate) {
        // Epoch columns hold milliseconds: 1300000000500 gives trunc(1300000000.5) = 1300000000
        // seconds.
        const double seconds = std::trunc(numberOrZero(text) / 1000);
        if (!std::isfinite(seconds))
            return;
        const qint64 whole = TrackPointNumber::toInteger(seconds);
        // Only a strictly later second is accepted; 1300000000900 after 1300000000500 yields no
        // time, and the row is rejected. previous.timestamp advances here, before the reader
        // decides whether the row is kept.
        if (!previous.timestamp || whole > *previous.timestamp) {
            row.time = platform::Date::fromUnixTime(double(whole));
            previous.timestamp = whole;
        }
        return;
    }
    const double value = roundedIfInteger(numberOrZero(text) * mapping.valueFactor, mapping);
    const QString& key = mapping.key;
    if (key == QLatin1String("distance"))
        row.distance = motoACTVNumber(value, mapping);
    else if (key == QLatin1String("heartrate")) {
        // Heart rates below 20 are discarded.
        if (value >= 20)
            row.heartrate = motoACTVNumber(value, mapping);
    } else if (key == QLatin1String("speed"))
        row.speed = motoACTVNumber(value, mapping);
    else if (key == QLatin1String("latitude")) {
        if (value != 0)
            row.latitude = value;
    } else if (key == QLatin1String("longitude")) {
        if (value != 0)
            row.longitude = value;
    } else if (key == QLatin1String("temperature"))
        row.temperature = motoACTVNumber(value, mapping);
    else if (key == QLatin1String("elevation"))
        row.altitude = value;
    else if (key == QLatin1String("power")) {
        // Negative power is ignored.
        if (value >= 0)
            row.power = motoACTVNumber(value, mapping);
    } else if (key == QLatin1String("cadence") || key == QLatin1String("rpm")) {
        // When a row has both cadence and rpm columns, the first one in field order is kept.
        if (value >= 0 && !row.cadence)
            row.cadence = motoACTVNumber(value, mapping);
    }
}

} // namespace

// The returned pointers refer to values held by layout, so layout must outlive them.
std::vector<CSVImportColumnMapping*> mappingsOfColumns(const QStringList& columnHeaders, CSVLayout& layout)
{
    std::vector<CSVImportColumnMapping*> columns;
    columns.reserve(size_t(columnHeaders.size()));
    for (const QString& header : columnHeaders) {
        // An empty header never maps, even if layout has an empty key.
        const auto found = header.isEmpty() ? layout.end() : layout.find(header);
        columns.push_back(found == layout.end() ? nullptr : &found.value());
    }
    return columns;
}

void pairFields(const std::vector<QStringView>& fields, const std::vector<CSVImportColumnMapping*>& columns,
                std::vector<CSVPairedField>& paired)
{
    // Cleared first so one buffer can be reused for every row.
    paired.clear();
    // Extra fields or extra headers are ignored: five fields under four headers pair only the
    // first four.
    const size_t count = std::min(fields.size(), columns.size());
    for (size_t index = 0; index < count; ++index)
        if (columns[index] && !fields[index].isEmpty())
            paired.push_back({fields[index], columns[index]});
}

std::optional<platform::Date> localDateFromCSVText(QStringView text)
{
    // Read as UTC, then moved back by the local zone's offset at that moment.
    const std::optional<platform::Date> utc = dateWithGPSTimeStamp(text.toString());
    if (!utc)
        return std::nullopt;
    // The offset is taken at the UTC instant: 12:00 read in a UTC+2 zone becomes 10:00 UTC, which
    // is 12:00 local.
    const int offset = QTimeZone::systemTimeZone().offsetFromUtc(utc->toDateTime());
    return platform::Date(utc->timeIntervalSinceReferenceDate() - offset);
}

bool importCSVActivitySummaryRecord(TarvikDataImport& data, const std::vector<CSVPairedField>& fields)
{
    const auto activity = std::make_shared<Activity>();
    // A new activity is dated now; only the row's date counts.
    activity->setDate(std::nullopt);
    // The activity records the hash of the file it came from when one is known.
    if (data.currentImportFileHash())
        activity->setImportFileHashes(QSet<QByteArray>{*data.currentImportFileHash()});
    for (const CSVPairedField& field : fields)
        importCSVActivitySummaryField(data, field.text, *activity, *field.mapping);
    // A row without a readable date is dropped.
    if (!activity->date())
        return false;
    // When a matching activity already exists nothing is added, yet true is still returned.
    if (!data.data().existingActivityMatchingActivity(*activity, false))
        data.data().addActivity(activity);
    return true;
}

bool importCSVAthleteLogRecord(TarvikDataImport& data, const std::vector<CSVPairedField>& fields)
{
    TarvikAthlete* athlete = data.data().athlete();
    // Without an athlete the row cannot be stored and is rejected.
    if (!athlete)
        return false;
    TarvikAthleteWeightHistoryItem::Ref item(new TarvikAthleteWeightHistoryItem(std::nullopt));
    bool anyValue = false;
    for (const CSVPairedField& field : fields)
        anyValue = importCSVAthleteLogField(field.text, *item, *field.mapping) || anyValue;
    // A kept item needs both a date and at least one measure.
    if (!anyValue || !item->date())
        return false;
    item->adjustDependendKeys();
    athlete->appendToWeightHistory(item);
    return true;
}

bool importCSVMotoACTVRecord(TarvikDataImport& data, const std::vector<CSVPairedField>& fields,
                             MotoACTVPrevious& previous)
{
    MotoACTVRow row;
    for (const CSVPairedField& field : fields)
        importCSVMotoACTVField(field.text, *field.mapping, previous, row);
    if (!row.time)
        return false;
    const bool hasPosition = row.latitude && row.longitude;
    // Besides its time, a row needs at least one reading.
    if (!hasPosition && !row.distance && !row.speed && !row.altitude && !row.heartrate && !row.cadence && !row.power)
        return false;
    // A position identical to the last accepted one is dropped, for example while standing still.
    if (hasPosition && previous.latitude && previous.longitude && *row.latitude == *previous.latitude &&
        *row.longitude == *previous.longitude)
        return false;
    // The counter grows only for accepted points.
    ++data.importCounter;
    // Missing coordinates and altitude are passed as 0.
    data.importTrackPointWithTimestamp(row.time, 0, row.latitude.value_or(0), row.longitude.value_or(0),
                                       row.altitude.value_or(0), row.distance, row.speed, row.temperature,
                                       row.heartrate, row.cadence, row.power, false, false);
    // The previous position is replaced even when this row has none, so after a row without a
    // position the next position is never treated as a repeat.
    previous.latitude = row.latitude;
    previous.longitude = row.longitude;
    return true;
}

} // namespace TextImport

/*
 * Fills the shared resources' symbol table once, at first use, from a constant table of rows. In
 * each row several metric keys share one symbol character. The image cache behaviour comes
 * unchanged from the base class, whose constructor is protected; only the private constructor here
 * adds the table.
 */
#include "framework/drawing/TarvikResources.h"

#include <initializer_list>

namespace {

struct SymbolRow {
    std::initializer_list<const char*> keys;
    char16_t symbol;
};

// Each row lists every key that takes the row's symbol, so adding a key to a row is enough to give
// that key a symbol.
const std::initializer_list<SymbolRow> kSymbolRows = {
    {{"date", "date-inline"}, u'\u25A5'},
    {{"duration", "event_duration"}, u'\u231A'},
    {{"totalDuration", "numberOfActivities"}, u'\u2211'},
    {{"distance", "totalDistance"}, u'\u2B0C'},
    {{"coordinate", "event_location"}, u'\u25CA'},
    {{"timeOfDay"}, u'\u263C'},
    {{"time", "event_timeOfDay"}, u'\u25F7'},
    {{"average", "avgPace", "avgSpeed", "avgSpeedPace", "avgPaceSpeed"}, u'\u2205'},
    {{"maxPace", "maxSpeed"}, u'\u2191'},
    {{"minPace", "minSpeed"}, u'\u2193'},
    {{"pace"}, u'\u25D4'},
    {{"speed"}, u'\u2314'},
    {{"elevation", "ascent"}, u'\u25E2'},
    {{"descent"}, u'\u25E3'},
    {{"gradient"}, u'\u2221'},
    {{"heartrate", "vitals"}, u'\u2665'},
    {{"cadence"}, u'\u238D'},
    {{"power", "powerAndEnergy"}, u'\u21AF'},
    {{"power_effective"}, u'\u26A1'},
    {{"calories"}, u'\u2661'},
    {{"energy"}, u'\u235F'},
    {{"segmentRank", "store", "rating_on"}, u'\u2605'},
    {{"rating_off"}, u'\u2606'},
    {{"laps", "usageCount"}, u'\u21BB'},
    {{"stop"}, u'\u25C6'},
    {{"stopwatch"}, u'\u29F2'},
    {{"tag"}, u'\u25AF'},
    {{"value-increase"}, u'\u2B06'},
    {{"value-decrease"}, u'\u2B07'},
    {{"value-same"}, u'='},
    {{"value-infinite"}, u'\u221E'},
    {{"value-multiplication"}, u'\u00D7'},
    {{"swimStrokes"}, u'#'},
    {{"swimStrokeType"}, u'\u2652'},
    {{"event_title"}, u'\u2192'},
    {{"event_date"}, u'\u25A6'},
    {{"location", "locationOnly"}, u'\u25CE'},
    {{"temperature", "windSpeed"}, u'\u2601'},
    {{"debuginfo"}, u'\u2318'},
};

} // namespace

TarvikResources& TarvikResources::sharedResources()
{
    // Constructed on first call with the private constructor, so its table is filled before any
    // caller can read metricSymbols.
    static TarvikResources resources;
    return resources;
}

TarvikResources::TarvikResources()
{
    // Keys are Latin-1, and each symbol is a single UTF-16 unit turned into a one-character
    // string. A key listed in two rows would keep the later row's symbol, because insert replaces.
    for (const SymbolRow& row : kSymbolRows)
        for (const char* key : row.keys)
            m_metricSymbols.insert(QString::fromLatin1(key), QString(QChar(row.symbol)));
}

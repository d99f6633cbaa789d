/*
 * Answers what the athlete's values were on a given date from the date-sorted log.
 * lookUpHistoryItem copies the entry on or before the date, interpolates between the two entries
 * around it, or copies the first entry when the date comes earlier. It then fills each carried
 * measure still missing from the nearest entries on either side. Results are cached per date until
 * clearCachedSortedWeightHistory empties the cache. historyItemForDate adds best-guess values, and
 * currentAccumulatedHistoryItem fills the latest entry from the ones before it.
 */
#include "src/core/library/TarvikAthlete.h"

#include "framework/common/DateAdditions.h"

#include <algorithm>
#include <array>

using platform::Date;
using Athlete = TarvikAthlete;

namespace {

// The position after the last entry dated on or before the date.
qsizetype upperBound(const TarvikAthlete::ItemList& sorted, Date date)
{
    // Needs the list sorted by date with every entry dated. Example: dates 1, 3, 3, 5 and date 3
    // give 3, the position after both entries of day 3.
    const auto after = std::upper_bound(sorted.begin(), sorted.end(), date,
                                        [](Date d, const TarvikAthlete::ItemRef& item) { return d < *item->date(); });
    return after - sorted.begin();
}

} // namespace

const QList<AthleteMeasure>& Athlete::carriedMeasures()
{
    // Eight measures, matching the fixed array in fillHistoryItem; a ninth would overrun it.
    static const QList<AthleteMeasure> measures = {
        AthleteMeasure::Weight,
        AthleteMeasure::MaximumHeartrate,
        AthleteMeasure::RestingHeartrate,
        AthleteMeasure::VO2max,
        AthleteMeasure::LactateThresholdPace,
        AthleteMeasure::LactateThresholdPower,
        AthleteMeasure::LactateThresholdTrimp,
        AthleteMeasure::LactateThresholdSwimPace,
    };
    return measures;
}

void Athlete::fillHistoryItem(Item& item, const ItemList& sortedHistory, qsizetype fromIndex, int direction)
{
    // The calculations look up every activity's date, often in logs that never hold some of
    // the keys: the walk then covers the whole log, so it is kept to plain arrays.
    std::array<AthleteMeasure, 8> missing{};
    qsizetype missingCount = 0;
    for (AthleteMeasure measure : carriedMeasures())
        if (!item.value(measure))
            missing[size_t(missingCount++)] = measure;
    // Steps by direction (1 or -1) from fromIndex, so the nearest entry holding a key supplies it;
    // the walk stops once nothing is missing.
    for (qsizetype j = fromIndex; missingCount > 0 && j >= 0 && j < sortedHistory.size(); j += direction) {
        const Item& neighbour = *sortedHistory.at(j);
        // k only advances past keys this entry lacks; after a fill the next key has moved into
        // position k.
        for (qsizetype k = 0; k < missingCount;) {
            const AthleteLogNumber value = neighbour.value(missing[size_t(k)]);
            if (!value) {
                ++k;
                continue;
            }
            item.setValue(missing[size_t(k)], value);
            // Keeps the order of the keys still missing.
            std::move(missing.begin() + k + 1, missing.begin() + missingCount, missing.begin() + k);
            --missingCount;
        }
    }
}

Athlete::ItemRef Athlete::lookUpHistoryItem(Date date) const
{
    if (const auto cached = m_cachedWeightHistoryItems.find(date); cached != m_cachedWeightHistoryItems.end())
        return cached->second;
    const ItemList& sorted = datedSortedWeightHistory();
    if (sorted.isEmpty())
        return nullptr;
    const qsizetype n = sorted.size();
    // Index of the last entry on or before the date, -1 when the date precedes them all.
    const qsizetype i = upperBound(sorted, date) - 1;
    ItemRef result;
    if (i < 0) {
        result = sorted.first()->copy();
        fillHistoryItem(*result, sorted, 1, 1);
    } else {
        const Item& before = *sorted.at(i);
        if (i == n - 1 || *before.date() == date) {
            result = before.copy();
        } else {
            const Item& after = *sorted.at(i + 1);
            const double span = after.date()->timeIntervalSinceDate(*before.date());
            // Example: entries on days 1 and 5 and the date day 2 give ratio 0.25; entries sharing
            // one moment give 0.
            const double ratio = span > 0.0 ? date.timeIntervalSinceDate(*before.date()) / span : 0.0;
            result = Item::interpolatedHistoryItemWithDate(date, before, after, ratio);
        }
        // Earlier entries fill first, so for a key found on both sides the earlier value wins.
        if (i - 1 >= 0)
            fillHistoryItem(*result, sorted, i - 1, -1);
        if (i + 1 < n)
            fillHistoryItem(*result, sorted, i + 1, 1);
    }
    m_cachedWeightHistoryItems.emplace(date, result);
    return result;
}

Athlete::ItemRef Athlete::historyItemForDate(std::optional<Date> date, qint64 offsetByDays, bool useBestGuess) const
{
    std::optional<Date> day;
    if (date)
        day = offsetByDays != 0 ? dateBySubtractingUnits(*date, DateUnitDays, offsetByDays) : *date;
    else if (const ItemRef latest = currentHistoryItem())
        day = latest->date();
    const ItemRef result = day ? lookUpHistoryItem(*day) : nullptr;
    if (!useBestGuess)
        return result;
    if (result && result->weight() && result->restingHeartrate() && result->maximumHeartrate())
        return result;
    // No entry at all: a new item with best guesses and no VO2max.
    if (!result)
        return std::make_shared<Item>(day, bestGuessWeight(), bestGuessRestingHeartrate(), bestGuessMaximumHeartrate(),
                                      AthleteLogNumber());
    // Guesses go into a copy so the cached item stays unchanged.
    ItemRef guessed = result->copy();
    if (!guessed->weight())
        guessed->setWeight(bestGuessWeight());
    if (!guessed->restingHeartrate())
        guessed->setRestingHeartrate(bestGuessRestingHeartrate());
    if (!guessed->maximumHeartrate())
        guessed->setMaximumHeartrate(bestGuessMaximumHeartrate());
    return guessed;
}

Athlete::ItemRef Athlete::itemWithValueForKey(const QString& key, std::optional<Date> onOrBefore) const
{
    const ItemList& sorted = datedSortedWeightHistory();
    // An entry of exactly that moment counts: callers want the latest value up to the date.
    const qsizetype end = onOrBefore ? upperBound(sorted, *onOrBefore) : sorted.size();
    for (qsizetype j = end - 1; j >= 0; --j) {
        const QVariant value = sorted.at(j)->valueForKey(key);
        // Invalid and null values both count as absent; the walk runs from the newest entry
        // backward.
        if (value.isValid() && !value.isNull())
            return sorted.at(j);
    }
    return nullptr;
}

Athlete::ItemRef Athlete::currentAccumulatedHistoryItem() const
{
    if (m_currentAccumulatedHistoryItem)
        return m_currentAccumulatedHistoryItem;
    const ItemList& sorted = sortedWeightHistory();
    if (sorted.isEmpty())
        return nullptr;
    ItemRef accumulated = sorted.last()->copy();
    fillHistoryItem(*accumulated, sorted, sorted.size() - 2, -1);
    m_currentAccumulatedHistoryItem = accumulated;
    return accumulated;
}

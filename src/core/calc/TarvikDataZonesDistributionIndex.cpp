/*
 * Keeps zone counters in a two-level hash: the outer key joins chart basis and chart type, and the
 * inner key is an activity's unique id. applyZonesCounter creates the outer entry on demand.
 * zonesCounterForActivity and removeZonesCounterForActivity work only on an outer entry that
 * already exists. accumulate builds chart sums, and operator== compares two indexes entry by
 * entry.
 */
#include "src/core/calc/TarvikDataZonesDistributionIndex.h"

#include "src/core/model/Activity.h"

QString TarvikDataZonesDistributionIndex::indexKeyBasis(qint64 basis, qint64 type)
{
    // For basis 1 and type 5 the key is "b:1/t:5"; every lookup and the archived outer keys use
    // this exact form.
    return QStringLiteral("b:%1/t:%2").arg(basis).arg(type);
}

TarvikDataZonesDistributionIndex::ActivityIndex*
TarvikDataZonesDistributionIndex::activityIndexWithBasis(int basis, int type, bool shouldCreate)
{
    const QString key = indexKeyBasis(basis, type);
    auto found = m_index.find(key);
    if (found != m_index.end())
        return &found.value();
    // The returned pointer addresses the value inside m_index, so it stays valid only until the
    // hash is next changed.
    return shouldCreate ? &m_index.insert(key, ActivityIndex()).value() : nullptr;
}

const TarvikDataZonesDistributionIndex::ActivityIndex*
TarvikDataZonesDistributionIndex::activityIndexWithBasis(int basis, int type) const
{
    const auto found = m_index.constFind(indexKeyBasis(basis, type));
    return found == m_index.cend() ? nullptr : &found.value();
}

TarvikDataZonesDistributionIndex::CounterRef
TarvikDataZonesDistributionIndex::zonesCounterForActivity(const QString& activityId, int basis, int type,
                                                          bool shouldCreate)
{
    // Passes false, so shouldCreate makes only the per-activity counter; a basis and type with no
    // activity index still yields null.
    ActivityIndex* counters = activityIndexWithBasis(basis, type, false);
    if (!counters)
        return nullptr;
    CounterRef counter = counters->value(activityId);
    if (!counter && shouldCreate) {
        counter = std::make_shared<TarvikDocumentZonesCounter>(basis, type);
        counters->insert(activityId, counter);
    }
    return counter;
}

TarvikDataZonesDistributionIndex::CounterRef
TarvikDataZonesDistributionIndex::zonesCounterForActivity(const Activity& activity, int basis, int type,
                                                          bool shouldCreate)
{
    return zonesCounterForActivity(activity.uniqueId(), basis, type, shouldCreate);
}

TarvikDataZonesDistributionIndex::CounterRef
TarvikDataZonesDistributionIndex::makeZonesCounterForActivity(const Activity& activity, int basis, int type)
{
    return zonesCounterForActivity(activity, basis, type, true);
}

bool TarvikDataZonesDistributionIndex::removeZonesCounterForActivity(const Activity& activity, int basis, int type)
{
    ActivityIndex* counters = activityIndexWithBasis(basis, type, false);
    if (!counters)
        return false;
    // Returns true whenever the activity index exists, whether or not the id was in it.
    counters->remove(activity.uniqueId());
    return true;
}

void TarvikDataZonesDistributionIndex::applyZonesCounter(const CounterRef& counter, const QString& activityId)
{
    if (!counter)
        return;
    // The key comes from the counter itself, so one list may hold counters for several bases and
    // types.
    ActivityIndex* counters = activityIndexWithBasis(counter->chartBasis(), counter->chartType(), true);
    // An empty counter removes the stored entry instead of keeping a zero row, but the outer
    // activity index has already been created above.
    if (counter->isEmpty())
        counters->remove(activityId);
    else
        counters->insert(activityId, counter);
}

void TarvikDataZonesDistributionIndex::applyCounters(const QList<CounterRef>& counters, const QString& activityId)
{
    for (const CounterRef& counter : counters)
        applyZonesCounter(counter, activityId);
}

void TarvikDataZonesDistributionIndex::removeActivityWithId(const QString& activityId)
{
    for (ActivityIndex& counters : m_index)
        counters.remove(activityId);
}

void TarvikDataZonesDistributionIndex::accumulate(CounterRef& sum, const CounterRef& counter)
{
    if (!counter)
        return;
    // The first counter goes in through copy(), so later addCountersFrom calls change the result
    // rather than the counter held in the index.
    if (!sum)
        sum = counter->copy();
    else
        sum->addCountersFrom(*counter);
}

bool TarvikDataZonesDistributionIndex::operator==(const TarvikDataZonesDistributionIndex& other) const
{
    if (m_index.size() != other.m_index.size())
        return false;
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        const auto found = other.m_index.constFind(it.key());
        // Equal outer sizes plus every key found on the other side make the key sets equal.
        if (found == other.m_index.cend() || found->size() != it->size())
            return false;
        for (auto counter = it->cbegin(); counter != it->cend(); ++counter) {
            const CounterRef theirs = found->value(counter.key());
            // Counters compare by value; a counter missing on the other side fails the comparison.
            if (!theirs || !(*theirs == *counter.value()))
                return false;
        }
    }
    return true;
}

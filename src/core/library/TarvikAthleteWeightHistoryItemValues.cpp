/*
 * Handles the 36 clonable slots of an entry: filling gaps from another entry, counting values,
 * comparing by key or over all slots, and interpolating between two entries. One slot list, built
 * once, is the order behind clonableKeys, and the key lookup maps a key to the slot at the same
 * index. A key not in the list is ignored: cloning does nothing and comparing reports the same.
 */
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include <QHash>
#include <cmath>

using platform::ComparisonResult;
using WeightItem = TarvikAthleteWeightHistoryItem;

namespace {

// Where a clonable key lives in an entry.
struct ClonableSlot {
    enum class Kind { Date, Measure, ThresholdSource };
    Kind kind;
    // Read only for the Measure kind.
    AthleteMeasure measure = AthleteMeasure::Weight;
};

const QList<ClonableSlot>& clonableSlots()
{
    // 1 date slot, 34 measure slots and 1 threshold source slot, giving 36.
    static const QList<ClonableSlot> slots = [] {
        QList<ClonableSlot> list{{ClonableSlot::Kind::Date}};
        const int thresholdsEnd = kAthleteBodyMeasureCount + 4;
        for (int index = 0; index < kAthleteMeasureCount; ++index) {
            // The threshold source goes right after the four thresholds, the same place it has in
            // the archive and CSV orders.
            if (index == thresholdsEnd)
                list.append({ClonableSlot::Kind::ThresholdSource});
            list.append({ClonableSlot::Kind::Measure, AthleteMeasure(index)});
        }
        return list;
    }();
    return slots;
}

std::optional<ClonableSlot> slotForKey(const QString& key)
{
    // Relies on clonableKeys being built from the same slot list, so an index into the keys is
    // also an index into the slots.
    static const QHash<QString, int> indexes = [] {
        QHash<QString, int> byKey;
        for (int index = 0; index < WeightItem::clonableKeys().size(); ++index)
            byKey.insert(WeightItem::clonableKeys().at(index), index);
        return byKey;
    }();
    const auto found = indexes.constFind(key);
    return found != indexes.constEnd() ? std::optional(clonableSlots().at(*found)) : std::nullopt;
}

// A date or measure counts when present; the threshold source counts when it is not empty.
bool hasValue(const WeightItem& item, const ClonableSlot& slot)
{
    switch (slot.kind) {
    case ClonableSlot::Kind::Date: return item.date().has_value();
    case ClonableSlot::Kind::Measure: return item.value(slot.measure).hasValue();
    case ClonableSlot::Kind::ThresholdSource: return !item.thresholdSourceActivityTypeId().isEmpty();
    }
    return false;
}

template <class T>
ComparisonResult order(const T& a, const T& b)
{
    // Needs only operator< on T.
    return a < b ? platform::OrderedAscending : b < a ? platform::OrderedDescending : platform::OrderedSame;
}

// Both values present.
ComparisonResult comparePresent(const WeightItem& a, const WeightItem& b, const ClonableSlot& slot)
{
    switch (slot.kind) {
    case ClonableSlot::Kind::Date: return order(*a.date(), *b.date());
    case ClonableSlot::Kind::Measure: return a.value(slot.measure).compare(b.value(slot.measure));
    case ClonableSlot::Kind::ThresholdSource:
        // Turns the sign of the case-sensitive QString::compare into an ordering by comparing it
        // with 0.
        return order(a.thresholdSourceActivityTypeId().compare(b.thresholdSourceActivityTypeId()), 0);
    }
    return platform::OrderedSame;
}

// Present sorts before absent: only here gives ascending, or same with treatNilAsEqual; only there
// gives descending whatever the flag; neither gives same. So with the flag, an entry with a weight
// against one without is the same, while the reverse order still differs.
ComparisonResult compareSlot(const WeightItem& a, const WeightItem& b, const ClonableSlot& slot, bool treatNilAsEqual)
{
    const bool here = hasValue(a, slot);
    const bool there = hasValue(b, slot);
    if (here && there)
        return comparePresent(a, b, slot);
    if (here)
        return treatNilAsEqual ? platform::OrderedSame : platform::OrderedAscending;
    return there ? platform::OrderedDescending : platform::OrderedSame;
}

} // namespace

const QStringList& WeightItem::clonableKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const ClonableSlot& slot : clonableSlots()) {
            switch (slot.kind) {
            case ClonableSlot::Kind::Date: list.append(QStringLiteral("date")); break;
            case ClonableSlot::Kind::Measure: list.append(keyOfMeasure(slot.measure)); break;
            case ClonableSlot::Kind::ThresholdSource: list.append(QStringLiteral("thresholdSourceActivityTypeId")); break;
            }
        }
        return list;
    }();
    return keys;
}

void WeightItem::cloneKey(const QString& key, const WeightItem& other)
{
    const std::optional<ClonableSlot> slot = slotForKey(key);
    // Fills only a gap: a value here is never overwritten, and nothing is set when the other has
    // none either.
    if (!slot || hasValue(*this, *slot) || !hasValue(other, *slot))
        return;
    // Goes through the setters, so each value taken is announced as a change.
    switch (slot->kind) {
    case ClonableSlot::Kind::Date: setDate(other.date()); break;
    case ClonableSlot::Kind::Measure: setValue(slot->measure, other.value(slot->measure)); break;
    case ClonableSlot::Kind::ThresholdSource:
        setThresholdSourceActivityTypeId(other.thresholdSourceActivityTypeId());
        break;
    }
}

void WeightItem::cloneNonNilValuesFromItem(const WeightItem& other)
{
    // Walks all 36 keys in order, so only the empty slots are filled.
    for (const QString& key : clonableKeys())
        cloneKey(key, other);
}

int WeightItem::numberOfClonableNonNilValues() const
{
    // Counts from 0 to 36; flags, texts and the picture never count.
    int count = 0;
    for (const ClonableSlot& slot : clonableSlots())
        count += hasValue(*this, slot) ? 1 : 0;
    return count;
}

ComparisonResult WeightItem::compare(const WeightItem& other, const QString& key, ComparisonResult previous,
                               bool treatNilAsEqual) const
{
    // Lets calls be chained: a difference found by an earlier key, such as the date, is passed on
    // unchanged and later keys are not looked at.
    if (previous != platform::OrderedSame)
        return previous;
    const std::optional<ClonableSlot> slot = slotForKey(key);
    return slot ? compareSlot(*this, other, *slot, treatNilAsEqual) : platform::OrderedSame;
}

ComparisonResult WeightItem::cleanupCompare(const WeightItem& other, bool treatNilAsEqual) const
{
    // The first slot that differs decides, so the date decides before any measure.
    for (const ClonableSlot& slot : clonableSlots()) {
        const ComparisonResult result = compareSlot(*this, other, slot, treatNilAsEqual);
        if (result != platform::OrderedSame)
            return result;
    }
    return platform::OrderedSame;
}

// ---- interpolation ----

AthleteLogNumber WeightItem::interpolateDoubleBetween(AthleteLogNumber a, AthleteLogNumber b, double ratio)
{
    // Not clamped: 70 and 72 give 70.5 at ratio 0.25 and 73 at ratio 1.5.
    if (a && b)
        return a.toDouble() + (b.toDouble() - a.toDouble()) * ratio;
    if (a || b)
        return (a ? a : b).toDouble();
    return {};
}

AthleteLogNumber WeightItem::interpolateIntegerBetween(AthleteLogNumber a, AthleteLogNumber b, double ratio)
{
    if (a && b) {
        // Heart rates 60 and 65 at ratio 0.5 give 62.5, then 62; -2.7 becomes -2.
        const double value = a.toDouble() + (b.toDouble() - a.toDouble()) * ratio;
        // A non-finite result, e.g. from a NaN ratio, gives no value.
        return std::isfinite(value) ? AthleteLogNumber(qint64(std::trunc(value))) : AthleteLogNumber();
    }
    if (a || b)
        return (a ? a : b).toInteger();
    return {};
}

WeightItem::Ref WeightItem::interpolatedHistoryItemWithDate(std::optional<platform::Date> date, const WeightItem& item,
                                                const WeightItem& otherItem, double ratio)
{
    // The new entry has only the given date; the fields below are written directly. The threshold
    // source, flags, texts, picture and the other measures stay empty.
    auto result = std::make_shared<WeightItem>(date);
    auto integer = [&](AthleteMeasure measure) {
        result->m_measures[size_t(measure)] = interpolateIntegerBetween(item.value(measure), otherItem.value(measure), ratio);
    };
    result->m_measures[size_t(AthleteMeasure::Weight)] =
        interpolateDoubleBetween(item.weight(), otherItem.weight(), ratio);
    integer(AthleteMeasure::RestingHeartrate);
    integer(AthleteMeasure::MaximumHeartrate);
    integer(AthleteMeasure::RecoveryHeartrate);
    integer(AthleteMeasure::VO2max);
    for (AthleteMeasure threshold : {AthleteMeasure::LactateThresholdPace, AthleteMeasure::LactateThresholdPower,
                                     AthleteMeasure::LactateThresholdTrimp, AthleteMeasure::LactateThresholdSwimPace})
        result->m_measures[size_t(threshold)] = item.value(threshold);
    return result;
}

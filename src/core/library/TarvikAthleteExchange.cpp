/*
 * Moves log entries in and out of the athlete: CSV export, import of prepared entries, import of
 * Withings measurement groups and merging of another athlete document. Withings groups are merged
 * per date, turned into entries and handed to importHistoryItems. When verifying, that call lets
 * filterHistoryItems drop known or deleted dates and pick same-dated entries that carry more
 * values. New entries are added and richer ones copied onto existing entries between the will and
 * did bulk notifications, so observers see one batch.
 */
#include "src/core/library/TarvikAthlete.h"

#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"

#include <map>

using platform::Date;
using Athlete = TarvikAthlete;

namespace {

const QString kSeparator = QStringLiteral(";");
const QString kDateKey = QStringLiteral("date");

// Withings measure keys and the entry keys they fill.
const QList<std::pair<QString, AthleteMeasure>>& withingsMeasures()
{
    // The entry measure filled from each service key; keys not listed here are ignored on import.
    static const QList<std::pair<QString, AthleteMeasure>> measures = {
        {QStringLiteral("weight"), AthleteMeasure::Weight},
        {QStringLiteral("fat"), AthleteMeasure::BodyFatMass},
        {QStringLiteral("fatpct"), AthleteMeasure::BodyFatPercent},
        {QStringLiteral("musclemass"), AthleteMeasure::MuscleMass},
        {QStringLiteral("bonemass"), AthleteMeasure::BoneMass},
        {QStringLiteral("hydration"), AthleteMeasure::TotalBodyWater},
        {QStringLiteral("bloodpressure_sys"), AthleteMeasure::BloodPressureSystolic},
        {QStringLiteral("bloodpressure_dia"), AthleteMeasure::BloodPressureDiastolic},
        {QStringLiteral("pulse"), AthleteMeasure::RestingHeartrate},
    };
    return measures;
}

std::optional<Date> withingsDate(const QVariantMap& measure)
{
    const QVariant date = measure.value(kDateKey);
    // Only a value stored as a Date counts; a group with a text or missing date is dropped by
    // consolidateWithingsHistory.
    return date.metaType() == QMetaType::fromType<Date>() ? std::optional(date.value<Date>()) : std::nullopt;
}

// Groups without any of these are body composition alone and make no entry.
bool hasMainMeasure(const QVariantMap& measure)
{
    for (const QString key : {"weight", "bloodpressure_sys", "bloodpressure_dia", "pulse"})
        if (AthleteLogNumber::fromVariant(measure.value(key)))
            return true;
    return false;
}

// Whether a service time stamp of the phone replaces ours: ours is missing or earlier.
bool isLater(const std::optional<Date>& theirs, const std::optional<Date>& ours)
{
    // Example: theirs set and ours absent gives true; both equal gives false, so equal stamps are
    // not set again.
    return theirs && (!ours || *theirs > *ours);
}

} // namespace

std::optional<QString> Athlete::CSVStringFromHistoryItems(const ItemList& items)
{
    const QStringList& keys = Item::CSVKeys();
    QString text;
    for (const ItemRef& item : sortedByDate(items)) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += item->CSVLineWithKeys(keys, kSeparator);
    }
    // No entries means no result at all rather than a lone header line.
    if (text.isEmpty())
        return std::nullopt;
    return keys.join(kSeparator) + QLatin1Char('\n') + text;
}

Athlete::ItemList Athlete::filterHistoryItems(const ItemList& items, Candidates* updateCandidates) const
{
    const QMap<Date, ItemRef> index = historyIndex();
    ItemList fresh;
    for (const ItemRef& item : items) {
        if (item->isPreExisting())
            continue;
        // Entries without a date (only in damaged data) cannot match anything.
        if (!item->date()) {
            fresh.append(item);
            continue;
        }
        // A date the user deleted stays deleted: an incoming entry for it is dropped.
        if (m_removedHistoryItemDates.contains(*item->date()))
            continue;
        const ItemRef existing = index.value(*item->date());
        if (!existing)
            fresh.append(item);
        else if (updateCandidates
                 && existing->numberOfClonableNonNilValues() < item->numberOfClonableNonNilValues())
            updateCandidates->append({existing, item});
    }
    return fresh;
}

qint64 Athlete::importHistoryItems(const ItemList& items, bool verifyingUniqueness)
{
    Candidates candidates;
    // Without verification every item is added, same-dated duplicates included, and no updates are
    // made.
    const ItemList added = verifyingUniqueness ? filterHistoryItems(items, &candidates) : items;
    // Nothing to do returns 0 without posting the bulk notifications.
    if (added.isEmpty() && candidates.isEmpty())
        return 0;
    sendAddMultipleEntryWillBeginNotification();
    if (!added.isEmpty())
        undoableAddWeightHistoryItems(added);
    if (!candidates.isEmpty())
        applyLogUpdatesWithCandidates(candidates);
    // Named once the changes have opened their undo group (level 0 would rename the previous
    // action); inside a sync run's own groups the run names the action.
    if (m_undoManager && m_undoManager->groupingLevel() == 1)
        m_undoManager->setActionName(platform::localized(QStringLiteral("UNDO:Athlete Import")));
    sendAddMultipleEntryDidEndNotification();
    return added.size() + candidates.size();
}

void Athlete::applyLogUpdatesWithCandidates(const Candidates& candidates)
{
    willChangeCurrentProperties();
    for (const TarvikAthleteLogUpdateCandidate& candidate : candidates)
        candidate.existingItem->cloneNonNilValuesFromItem(*candidate.newItem);
    didChangeCurrentProperties();
}

QList<QVariantMap> Athlete::consolidateWithingsHistory(const QList<QVariantMap>& measures)
{
    std::map<Date, QVariantMap> byDate;
    for (const QVariantMap& measure : measures) {
        const std::optional<Date> date = withingsDate(measure);
        if (!date)
            continue;
        // Groups sharing a date merge into one map; a later group's value for the same key
        // replaces the earlier one.
        QVariantMap& merged = byDate[*date];
        for (auto value = measure.constBegin(); value != measure.constEnd(); ++value)
            merged.insert(value.key(), value.value());
    }
    QList<QVariantMap> result;
    result.reserve(qsizetype(byDate.size()));
    // std::map keeps its keys ordered, so the result runs from the earliest date to the latest.
    for (auto& [date, merged] : byDate)
        result.append(std::move(merged));
    return result;
}

qint64 Athlete::importWithingsHistory(const QList<QVariantMap>& measures, bool verifyingUniqueness)
{
    ItemList items;
    for (const QVariantMap& measure : consolidateWithingsHistory(measures)) {
        if (!hasMainMeasure(measure))
            continue;
        auto item = std::make_shared<Item>(withingsDate(measure));
        // The service is outside input: a value that is not a number counts as absent.
        for (const auto& [key, entryMeasure] : withingsMeasures())
            item->setValue(entryMeasure, AthleteLogNumber::fromVariant(measure.value(key)));
        // Derives the missing one of body-fat mass and percent, and of the visceral pair, from the
        // weight.
        item->adjustDependendKeys();
        items.append(item);
    }
    return items.isEmpty() ? 0 : importHistoryItems(items, verifyingUniqueness);
}

void Athlete::updateAthleteWithDataFrom(const TarvikAthlete& other)
{
    const QMap<Date, ItemRef> index = historyIndex();
    ItemList removed;
    // Each date the other document deleted is deleted here too: an existing entry is removed with
    // undo, otherwise the date is recorded so later imports skip it.
    for (const Date& date : other.removedHistoryItemDates()) {
        if (m_removedHistoryItemDates.contains(date))
            continue;
        if (const ItemRef item = index.value(date))
            removed.append(item);
        else
            m_removedHistoryItemDates.insert(date);
    }
    undoableRemoveWeightHistoryItems(removed);
    // Imported with verification, so an entry already here is only updated by a same-dated one
    // that carries more values.
    importHistoryItems(other.weightHistory(), true);

    // Profile values are set only when they change: the document data records each setting.
    if (m_name.isEmpty() && !other.name().isEmpty())
        setName(other.name());
    if (m_picture.isNull() && !other.picture().isNull())
        setPicture(other.picture());
    if (!m_size && other.size())
        setSize(other.size());
    if (isLater(other.lastWithingsTimeStamp(), m_lastWithingsTimeStamp))
        setLastWithingsTimeStamp(other.lastWithingsTimeStamp());
    if (isLater(other.lastFitbitTimeStamp(), m_lastFitbitTimeStamp))
        setLastFitbitTimeStamp(other.lastFitbitTimeStamp());
    if (isLater(other.lastRunKeeperTimeStamp(), m_lastRunKeeperTimeStamp))
        setLastRunKeeperTimeStamp(other.lastRunKeeperTimeStamp());
}

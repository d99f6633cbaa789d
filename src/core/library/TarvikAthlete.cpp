/*
 * Keeps an athlete's profile and a log of dated measurement entries as an observable object. The
 * key table exposes the properties, with pictureOrPlaceHolder, currentAge and currentAgeInt
 * depending on the keys they are computed from. The list mutators wrap each change of
 * weightHistory in change notifications, clear the sorted cache and keep per-entry observers in
 * step. The undoable add and remove calls build on these: they register undo operations, notify
 * the current-item keys and track the dates of removed entries. The views sort entries by date,
 * cache the result and find an entry by calendar day.
 */
#include "src/core/library/TarvikAthlete.h"

#include "src/core/library/AthletePicture.h"

#include "framework/common/DateAdditions.h"
#include "platform/core/UndoManager.h"

#include <algorithm>

using platform::Date;
using Athlete = TarvikAthlete;

namespace {

const QString kWeightHistoryKey = QStringLiteral("weightHistory");

QVariant athleteImageValue(const platform::Image& image)
{
    return image.isNull() ? QVariant() : QVariant::fromValue(image);
}

QVariant textValue(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

const platform::KeyTable& Athlete::staticKeyTable()
{
    // Name and picture are computed keys, so an empty name or a null image reads as a null variant
    // rather than an empty value.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Athlete>(&Object::staticKeyTable())
            .computed(QStringLiteral("name"), [](const Athlete& a) { return textValue(a.name()); },
                      [](Athlete& a, const QVariant& v) { a.setName(v.toString()); })
            .property(QStringLiteral("birthDay"), &Athlete::birthDay, &Athlete::setBirthDay)
            .property(QStringLiteral("birthDayIsDefault"), &Athlete::birthDayIsDefault, &Athlete::setBirthDayIsDefault)
            .property(QStringLiteral("gender"), &Athlete::gender, &Athlete::setGender)
            .property(QStringLiteral("size"), &Athlete::size, &Athlete::setSize)
            .computed(QStringLiteral("picture"), [](const Athlete& a) { return athleteImageValue(a.picture()); },
                      [](Athlete& a, const QVariant& v) { a.setPicture(v.value<platform::Image>()); })
            .computed(QStringLiteral("pictureOrPlaceHolder"),
                      [](const Athlete& a) { return athleteImageValue(a.pictureOrPlaceHolder()); })
            .property(QStringLiteral("syncUsingFitbit"), &Athlete::syncUsingFitbit, &Athlete::setSyncUsingFitbit)
            .property(QStringLiteral("lastWithingsTimeStamp"), &Athlete::lastWithingsTimeStamp,
                      &Athlete::setLastWithingsTimeStamp)
            .property(QStringLiteral("lastFitbitTimeStamp"), &Athlete::lastFitbitTimeStamp,
                      &Athlete::setLastFitbitTimeStamp)
            .property(QStringLiteral("lastRunKeeperTimeStamp"), &Athlete::lastRunKeeperTimeStamp,
                      &Athlete::setLastRunKeeperTimeStamp)
            .property(QStringLiteral("isDirty"), &Athlete::isDirty, &Athlete::setIsDirty)
            .property(QStringLiteral("historyUpdateCounter"), &Athlete::historyUpdateCounter,
                      &Athlete::setHistoryUpdateCounter)
            .readOnly(kWeightHistoryKey, &Athlete::weightHistory)
            .readOnly(QStringLiteral("sortedWeightHistory"), &Athlete::sortedWeightHistory)
            .readOnly(QStringLiteral("currentHistoryItem"), &Athlete::currentHistoryItem)
            .readOnly(QStringLiteral("currentAccumulatedHistoryItem"), &Athlete::currentAccumulatedHistoryItem)
            .readOnly(QStringLiteral("currentAge"), &Athlete::currentAge)
            .readOnly(QStringLiteral("currentAgeInt"), &Athlete::currentAgeInt)
            .readOnly(QStringLiteral("maximumHeartratesUpdatedOnLoad"), &Athlete::maximumHeartratesUpdatedOnLoad)
            .dependsOn(QStringLiteral("pictureOrPlaceHolder"), {QStringLiteral("picture")})
            .dependsOn(QStringLiteral("currentAge"), {QStringLiteral("birthDay")})
            .dependsOn(QStringLiteral("currentAgeInt"), {QStringLiteral("birthDay")})
            .build();
    return table;
}

// ---- creation ----

Athlete::TarvikAthlete(ForImport) {}

// birthDayIsDefault marks the computed birthday as one the user has not chosen.
Athlete::TarvikAthlete()
    : m_birthDay(dateBySubtractingUnitsFromToday(DateUnitYears, -20)),
      m_birthDayIsDefault(true),
      m_observingWeightHistory(true)
{
}

platform::Ref<Athlete> Athlete::initForImport()
{
    return platform::Ref<Athlete>(new Athlete(ForImport{}));
}

// Drops the observers this athlete holds before the object goes away.
Athlete::~TarvikAthlete()
{
    removeAllObservers();
    // Records of this athlete would call into it after it is gone.
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
}

// Copies the profile and a copy of each entry, marked pre-existing. setWeightHistory then re-adds
// observers through addAllObservers while the observing flag is cleared.
void Athlete::copyDataForImportFrom(const TarvikAthlete& other)
{
    setBirthDay(other.birthDay());
    setGender(other.gender());
    setSize(other.size());
    removeAllObservers();
    m_observingWeightHistory = false;
    ItemList copies;
    copies.reserve(other.countOfWeightHistory());
    for (const ItemRef& item : other.weightHistory()) {
        ItemRef copy = item->copy();
        copy->setIsPreExisting(true);
        copies.append(copy);
    }
    setWeightHistory(copies);
    m_removedHistoryItemDates = other.m_removedHistoryItemDates;
}

// Switching to another manager removes this athlete's records from the old one; setting the same
// manager again keeps them.
void Athlete::setUndoManager(platform::UndoManager* undoManager)
{
    if (m_undoManager && m_undoManager != undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
    m_undoManager = undoManager;
}

// ---- profile ----

void Athlete::setPicture(const platform::Image& image)
{
    // Only the shrunk picture is stored and announced.
    setAndNotify(m_picture, shrinkedAthletePicture(image), QStringLiteral("picture"));
}

platform::Image Athlete::pictureOrPlaceHolder() const
{
    return m_picture.isNull() ? athletePlaceholderImage() : m_picture;
}

// ---- the log as an observable list ----

void Athlete::insertObjectInWeightHistoryAtIndex(const ItemRef& item, qsizetype index)
{
    // The cache is cleared and the insertion announced around the change; the new entry is
    // observed only after it is in the list.
    clearCachedSortedWeightHistory();
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Insertion, at, kWeightHistoryKey);
    m_weightHistory.insert(index, item);
    didChange(platform::ChangeKind::Insertion, at, kWeightHistoryKey);
    addObserverForWeightHistoryItem(*item);
}

void Athlete::removeObjectFromWeightHistoryAtIndex(qsizetype index)
{
    removeWeightHistoryAtIndexes(platform::IndexSet{index});
}

// The old entry stops being observed before the swap, and the new one is observed after it.
void Athlete::replaceObjectInWeightHistoryAtIndex(qsizetype index, const ItemRef& item)
{
    clearCachedSortedWeightHistory();
    const ItemRef old = m_weightHistory.at(index);
    removeObserverForWeightHistoryItem(*old);
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Replacement, at, kWeightHistoryKey);
    m_weightHistory.replace(index, item);
    didChange(platform::ChangeKind::Replacement, at, kWeightHistoryKey);
    addObserverForWeightHistoryItem(*item);
}

void Athlete::removeWeightHistoryAtIndexes(const platform::IndexSet& indexes)
{
    // An empty set returns without sending any notification.
    if (indexes.isEmpty())
        return;
    clearCachedSortedWeightHistory();
    for (qsizetype index : indexes)
        removeObserverForWeightHistoryItem(*m_weightHistory.at(index));
    willChange(platform::ChangeKind::Removal, indexes, kWeightHistoryKey);
    // Removing back to front keeps the remaining positions valid: for {1, 3}, removing 1 first
    // would shift the entry at 3 to position 2.
    for (auto index = indexes.indexes().rbegin(); index != indexes.indexes().rend(); ++index)
        m_weightHistory.removeAt(*index);
    didChange(platform::ChangeKind::Removal, indexes, kWeightHistoryKey);
}

void Athlete::setWeightHistory(const ItemList& items)
{
    // Observers leave the old entries and join the new ones, with one notification for the whole
    // replacement.
    removeAllObservers();
    clearCachedSortedWeightHistory();
    setAndNotify(m_weightHistory, items, kWeightHistoryKey);
    addAllObservers();
}

// ---- views of the log ----

Athlete::ItemList Athlete::sortedByDate(ItemList items)
{
    // Undated entries sort before dated ones and compare equal to each other; the stable sort
    // keeps equal dates in log order.
    std::stable_sort(items.begin(), items.end(), [](const ItemRef& a, const ItemRef& b) {
        // Undated entries (only in damaged archives) go first.
        return b->date() && (!a->date() || *a->date() < *b->date());
    });
    return items;
}

const Athlete::ItemList& Athlete::sortedWeightHistory() const
{
    // Built lazily on first use and kept until a mutation clears the sorted cache.
    if (!m_cachedSortedWeightHistory)
        m_cachedSortedWeightHistory = sortedByDate(m_weightHistory);
    return *m_cachedSortedWeightHistory;
}

const Athlete::ItemList& Athlete::datedSortedWeightHistory() const
{
    // Undated entries all come first in the sorted list, so the dated part starts at the first
    // dated entry. With 2 undated entries out of 5, mid(2) keeps the last 3; with none, the sorted
    // list is reused.
    if (!m_cachedDatedSortedWeightHistory) {
        const ItemList& sorted = sortedWeightHistory();
        const auto firstDated =
            std::find_if(sorted.begin(), sorted.end(), [](const ItemRef& item) { return item->date().has_value(); });
        const qsizetype undated = firstDated - sorted.begin();
        m_cachedDatedSortedWeightHistory = undated == 0 ? sorted : sorted.mid(undated);
    }
    return *m_cachedDatedSortedWeightHistory;
}

Athlete::ItemRef Athlete::currentHistoryItem() const
{
    const ItemList& sorted = sortedWeightHistory();
    // The latest entry by date, or null for an empty log; a log of only undated entries yields one
    // of those.
    return sorted.isEmpty() ? nullptr : sorted.last();
}

QMap<Date, Athlete::ItemRef> Athlete::historyIndex() const
{
    QMap<Date, ItemRef> index;
    // Undated entries are skipped. For a repeated date the later entry in log order replaces the
    // earlier one.
    for (const ItemRef& item : m_weightHistory)
        if (item->date())
            index.insert(*item->date(), item);
    return index;
}

// A binary search over the dated entries that compares era, year, month and day in the user's
// calendar, so an entry at any time of that day matches. An empty log gives high = -1 and returns
// null. When several entries share a day, the one returned is whichever the search reaches first.
Athlete::ItemRef Athlete::findWeightByDate(Date date) const
{
    const ItemList& sorted = datedSortedWeightHistory();
    const platform::Calendar calendar = currentCalendarWithCustomFirstWeekDay();
    qsizetype low = 0;
    qsizetype high = sorted.size() - 1;
    while (low <= high) {
        const qsizetype middle = low + (high - low) / 2;
        const int order = compareByEraYearMonthDay(*sorted.at(middle)->date(), date, calendar);
        if (order == 0)
            return sorted.at(middle);
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

// ---- changing the log ----

void Athlete::willChangeCurrentProperties()
{
    willChangeValueForKey(QStringLiteral("currentHistoryItem"));
    willChangeValueForKey(QStringLiteral("currentAccumulatedHistoryItem"));
    // The accumulated item is dropped between the will and did notifications, so observers get a
    // freshly computed value.
    m_currentAccumulatedHistoryItem.reset();
}

void Athlete::didChangeCurrentProperties()
{
    didChangeValueForKey(QStringLiteral("currentHistoryItem"));
    didChangeValueForKey(QStringLiteral("currentAccumulatedHistoryItem"));
}

void Athlete::undoableAddWeightHistoryItems(const ItemList& items)
{
    // The begin and end notifications are sent only for more than one item.
    const bool bulk = items.size() > 1;
    if (bulk)
        sendAddMultipleEntryWillBeginNotification();
    clearCachedSortedWeightHistory();
    willChangeCurrentProperties();
    for (const ItemRef& item : items) {
        // Each item is appended at the end. Its date leaves the removed-dates set because an entry
        // exists for it again.
        insertObjectInWeightHistoryAtIndex(item, countOfWeightHistory());
        if (item->date())
            m_removedHistoryItemDates.erase(*item->date());
    }
    registerUndoOperation(kTarvikDataUndoWeightHistoryItemsAddedContext, platform::kvc::toVariant(items), nullptr, {});
    didChangeCurrentProperties();
    if (bulk)
        sendAddMultipleEntryDidEndNotification();
}

void Athlete::undoableRemoveWeightHistoryItems(const ItemList& items)
{
    // Items not in the log and repeats of the same position are skipped. When nothing is found, no
    // undo is registered and no notification is sent.
    ItemList found;
    platform::IndexSet positions;
    for (const ItemRef& item : items) {
        const qsizetype index = m_weightHistory.indexOf(item);
        if (index < 0 || positions.containsIndex(index))
            continue;
        found.append(item);
        positions.addIndex(index);
        if (item->date())
            m_removedHistoryItemDates.insert(*item->date());
    }
    if (found.isEmpty())
        return;
    // The undo is registered before the entries are removed, with only the items actually found.
    registerUndoOperation(kTarvikDataUndoWeightHistoryItemsRemovedContext, platform::kvc::toVariant(found), nullptr, {});
    clearCachedSortedWeightHistory();
    willChangeCurrentProperties();
    removeWeightHistoryAtIndexes(positions);
    didChangeCurrentProperties();
}

Athlete::ItemRef Athlete::addItemToHistoryForDate(Date date, bool replacingExistingEntry)
{
    auto item = std::make_shared<Item>(date);
    // With replacement, the entry already on that calendar day is removed undoably before the new
    // one is appended.
    if (replacingExistingEntry)
        if (const ItemRef existing = findWeightByDate(date))
            undoableRemoveWeightHistoryItem(existing);
    undoableAddWeightHistoryItem(item);
    return item;
}

Athlete::ItemRef Athlete::addItemToHistoryForDate(Date date, AthleteLogNumber weight, AthleteLogNumber restingHeartrate,
                                                  AthleteLogNumber maximumHeartrate, AthleteLogNumber VO2max,
                                                  bool replacingExistingEntry)
{
    // The values are set on the entry after it is in the log, through the entry's own setters.
    ItemRef item = addItemToHistoryForDate(date, replacingExistingEntry);
    item->setWeight(weight);
    item->setRestingHeartrate(restingHeartrate);
    item->setMaximumHeartrate(maximumHeartrate);
    item->setVO2max(VO2max);
    return item;
}

AthleteLogNumber Athlete::currentValue(AthleteMeasure measure) const
{
    const ItemRef current = currentHistoryItem();
    return current ? current->value(measure) : AthleteLogNumber();
}

void Athlete::setCurrentValue(AthleteMeasure measure, AthleteLogNumber value)
{
    // An empty value, or one equal to the current value, changes nothing.
    if (!value || currentValue(measure) == value)
        return;
    const Date now = Date::now();
    // Today's entry takes the value and keeps its other values (blood pressure, notes…).
    if (const ItemRef today = findWeightByDate(now)) {
        today->setValue(measure, value);
        return;
    }
    // Any other measure is carried over from the latest entry. For example, with a current weight
    // of 70 and resting rate of 50, setting resting 48 with no entry today adds an entry with
    // weight 70 and resting 48. The current maximum rate and VO2max are carried over too.
    const auto carried = [&](AthleteMeasure own) { return own == measure ? value : currentValue(own); };
    addItemToHistoryForDate(now, carried(AthleteMeasure::Weight), carried(AthleteMeasure::RestingHeartrate),
                            carried(AthleteMeasure::MaximumHeartrate), carried(AthleteMeasure::VO2max), false);
}

void Athlete::clearHistoryForKey(const QString& key)
{
    // Clears the key on every entry, dated or not.
    for (const ItemRef& item : m_weightHistory)
        item->setValueForKey(QVariant(), key);
}

bool Athlete::historyAvailableForKey(const QString& key) const
{
    // A zero value counts as no history, so the key is available only if some entry holds a
    // nonzero number.
    return std::any_of(m_weightHistory.begin(), m_weightHistory.end(), [&key](const ItemRef& item) {
        const AthleteLogNumber value = AthleteLogNumber::fromVariant(item->valueForKey(key));
        return value && value.toDouble() != 0.0;
    });
}

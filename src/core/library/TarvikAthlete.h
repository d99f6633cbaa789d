#pragma once

#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include "platform/archive/Coding.h"
#include "platform/core/IndexSet.h"
#include "platform/core/Object.h"
#include "platform/graphics/Image.h"

#include <QMap>
#include <QVariantMap>
#include <map>
#include <set>

class Activity;

namespace platform {
class UndoManager;
} // namespace platform

// Operations of the athlete's undo records.
inline const QString kTarvikDataUndoWeightHistoryItemsAddedContext =
    QStringLiteral("kTarvikDataUndoWeightHistoryItemsAddedContext");
inline const QString kTarvikDataUndoWeightHistoryItemsRemovedContext =
    QStringLiteral("kTarvikDataUndoWeightHistoryItemsRemovedContext");
inline const QString kTarvikDataUndoWeightHistoryValueChangedContext =
    QStringLiteral("kTarvikDataUndoWeightHistoryValueChangedContext");

// Posted (the athlete as object, on the thread that adds) around the outermost of nested
// bulk additions to the log; observers that need the main thread hop there themselves.
inline const QString kTarvikDataWillAddMultipleAthleteLogEntriesNotificationName =
    QStringLiteral("kTarvikDataWillAddMultipleAthleteLogEntriesNotificationName");
inline const QString kTarvikDataDidAddMultipleAthleteLogEntriesNotificationName =
    QStringLiteral("kTarvikDataDidAddMultipleAthleteLogEntriesNotificationName");

// Bits of the metabolic-rate options.
enum TarvikMetabolicCalculationOption : unsigned {
    TarvikMetabolicCalculationCunningham = 2,    // lean-mass formula
    TarvikMetabolicCalculationMifflinStJeor = 4,
    TarvikMetabolicCalculationHarrisBenedict = 8,
};

// An imported entry of a date already in the log that holds more values than the entry there.
struct TarvikAthleteLogUpdateCandidate {
    TarvikAthleteWeightHistoryItem::Ref existingItem;
    TarvikAthleteWeightHistoryItem::Ref newItem;
};

// The athlete of one document: a small profile and the athlete log. It records undo for
// everything that happens to the log (entries added and removed, and every value changed
// in an entry, which it learns by observing each entry), keeps the log's date order and
// the lookups cached, keeps the dates of removed entries so that imports and the phone do
// not bring them back, announces bulk additions, and repairs older logs when read.
// Profile changes are recorded by the document data, which observes them.
//
// A scratch athlete (initForImport) serves an import run or a background task: it observes
// nothing and records nothing, and lives on the thread that fills it.
// Lives in a std::shared_ptr. A document's athlete lives on the main thread.
class TarvikAthlete : public platform::Object, public platform::Coding, private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    using Item = TarvikAthleteWeightHistoryItem;
    using ItemRef = Item::Ref;
    using ItemList = Item::List;
    using Candidates = QList<TarvikAthleteLogUpdateCandidate>;
    using Activities = QList<platform::Ref<Activity>>;

    // A new document's athlete: born 20 calendar years ago (a default), gender 0, empty log, observing.
    TarvikAthlete();
    // A scratch athlete: nothing set, an empty log, not observing.
    static platform::Ref<TarvikAthlete> initForImport();
    ~TarvikAthlete() override;
    // Becomes a working copy of the other: its birthday, gender, height and removed dates, and
    // copies of its entries marked pre-existing; stops observing.
    void copyDataForImportFrom(const TarvikAthlete& other);

    // ---- profile ----
    const QString& name() const { return m_name; }
    void setName(const QString& name) { setAndNotify(m_name, name, QStringLiteral("name")); }
    const std::optional<platform::Date>& birthDay() const { return m_birthDay; }
    void setBirthDay(std::optional<platform::Date> date) { setAndNotify(m_birthDay, date, QStringLiteral("birthDay")); }
    bool birthDayIsDefault() const { return m_birthDayIsDefault; }
    void setBirthDayIsDefault(bool isDefault)
    {
        setAndNotify(m_birthDayIsDefault, isDefault, QStringLiteral("birthDayIsDefault"));
    }
    // 0 male, 1 female.
    qint32 gender() const { return m_gender; }
    void setGender(qint32 gender) { setAndNotify(m_gender, gender, QStringLiteral("gender")); }
    // Body height in metres.
    const std::optional<double>& size() const { return m_size; }
    void setSize(std::optional<double> size) { setAndNotify(m_size, size, QStringLiteral("size")); }
    const platform::Image& picture() const { return m_picture; }
    // Kept scaled down to fit 1024 by 1024.
    void setPicture(const platform::Image& image);
    platform::Image pictureOrPlaceHolder() const;
    bool syncUsingFitbit() const { return m_syncUsingFitbit; }
    void setSyncUsingFitbit(bool on) { setAndNotify(m_syncUsingFitbit, on, QStringLiteral("syncUsingFitbit")); }
    // One time stamp per body-data service.
    const std::optional<platform::Date>& lastWithingsTimeStamp() const { return m_lastWithingsTimeStamp; }
    void setLastWithingsTimeStamp(std::optional<platform::Date> date)
    {
        setAndNotify(m_lastWithingsTimeStamp, date, QStringLiteral("lastWithingsTimeStamp"));
    }
    const std::optional<platform::Date>& lastFitbitTimeStamp() const { return m_lastFitbitTimeStamp; }
    void setLastFitbitTimeStamp(std::optional<platform::Date> date)
    {
        setAndNotify(m_lastFitbitTimeStamp, date, QStringLiteral("lastFitbitTimeStamp"));
    }
    const std::optional<platform::Date>& lastRunKeeperTimeStamp() const { return m_lastRunKeeperTimeStamp; }
    void setLastRunKeeperTimeStamp(std::optional<platform::Date> date)
    {
        setAndNotify(m_lastRunKeeperTimeStamp, date, QStringLiteral("lastRunKeeperTimeStamp"));
    }

    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager);
    bool isDirty() const { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }
    // Raised on every observed value change of an entry; views redraw on it.
    qint64 historyUpdateCounter() const { return m_historyUpdateCounter; }
    void setHistoryUpdateCounter(qint64 counter)
    {
        setAndNotify(m_historyUpdateCounter, counter, QStringLiteral("historyUpdateCounter"));
    }
    // YES when reading cleared implausible maximum heart rates; NO again once archived.
    bool maximumHeartratesUpdatedOnLoad() const { return m_maximumHeartratesUpdatedOnLoad; }

    // ---- the log as an observable list (key "weightHistory"), in the order of addition ----
    const ItemList& weightHistory() const { return m_weightHistory; }
    qsizetype countOfWeightHistory() const { return m_weightHistory.size(); }
    const ItemRef& objectInWeightHistoryAtIndex(qsizetype index) const { return m_weightHistory.at(index); }
    ItemList getWeightHistory(qsizetype location, qsizetype length) const { return m_weightHistory.mid(location, length); }
    void insertObjectInWeightHistoryAtIndex(const ItemRef& item, qsizetype index);
    void removeObjectFromWeightHistoryAtIndex(qsizetype index);
    void replaceObjectInWeightHistoryAtIndex(qsizetype index, const ItemRef& item);
    void removeWeightHistoryAtIndexes(const platform::IndexSet& indexes);
    // Appends without recording undo: importers fill a scratch athlete's log this way.
    void appendToWeightHistory(const ItemRef& item) { insertObjectInWeightHistoryAtIndex(item, countOfWeightHistory()); }
    // Replaces the whole log (the import run keeps only the entries that are new).
    void setWeightHistory(const ItemList& items);

    // ---- views of the log ----
    // By date ascending (undated entries of a damaged archive first); cached until the next change.
    const ItemList& sortedWeightHistory() const;
    static ItemList sortedByDate(ItemList items);
    // The latest entry; none for an empty log.
    ItemRef currentHistoryItem() const;
    // Entries by exact date (a later entry of a date wins); empty when no entry has a date.
    QMap<platform::Date, ItemRef> historyIndex() const;
    const std::set<platform::Date>& removedHistoryItemDates() const { return m_removedHistoryItemDates; }
    // An entry on the calendar day of the date, in the user's calendar; none when there is none.
    ItemRef findWeightByDate(platform::Date date) const;

    // ---- changing the log; each change records its own undo ----
    void undoableAddWeightHistoryItems(const ItemList& items);
    void undoableAddWeightHistoryItem(const ItemRef& item) { undoableAddWeightHistoryItems({item}); }
    void undoableRemoveWeightHistoryItems(const ItemList& items);
    void undoableRemoveWeightHistoryItem(const ItemRef& item) { undoableRemoveWeightHistoryItems({item}); }
    void addNewItem(const ItemRef& item) { undoableAddWeightHistoryItem(item); }
    void removeWeightHistoryItems(const ItemList& items) { undoableRemoveWeightHistoryItems(items); }
    void removeWeightHistoryItem(const ItemRef& item) { undoableRemoveWeightHistoryItem(item); }
    // A new empty entry of the date, added; with `replacing` an entry on that day is removed first.
    ItemRef addItemToHistoryForDate(platform::Date date, bool replacingExistingEntry);
    ItemRef addItemToHistoryForDate(platform::Date date, AthleteLogNumber weight, AthleteLogNumber restingHeartrate,
                                    AthleteLogNumber maximumHeartrate, AthleteLogNumber VO2max,
                                    bool replacingExistingEntry);
    // The value of today: set on today's entry (keeping its other values), else on a new
    // entry that carries the latest entry's other three values. Nothing for no value or for
    // the value the latest entry holds already.
    void setCurrentWeight(AthleteLogNumber value) { setCurrentValue(AthleteMeasure::Weight, value); }
    void setCurrentRestingHeartrate(AthleteLogNumber value) { setCurrentValue(AthleteMeasure::RestingHeartrate, value); }
    void setCurrentMaximumHeartrate(AthleteLogNumber value) { setCurrentValue(AthleteMeasure::MaximumHeartrate, value); }
    void setCurrentVO2max(AthleteLogNumber value) { setCurrentValue(AthleteMeasure::VO2max, value); }
    AthleteLogNumber currentWeight() const { return currentValue(AthleteMeasure::Weight); }
    AthleteLogNumber currentRestingHeartrate() const { return currentValue(AthleteMeasure::RestingHeartrate); }
    AthleteLogNumber currentMaximumHeartrate() const { return currentValue(AthleteMeasure::MaximumHeartrate); }
    AthleteLogNumber currentVO2max() const { return currentValue(AthleteMeasure::VO2max); }
    // Removes the key's value from every entry.
    void clearHistoryForKey(const QString& key);
    // Whether some entry holds a number other than 0 for the key.
    bool historyAvailableForKey(const QString& key) const;

    // ---- undo ----
    // "operation", "object" and, when given, "value" (the null marker for none) and "keyPath".
    static QVariantMap makeUndoDictionaryForOperation(const QString& operation, const QVariant& object,
                                                      const std::optional<QVariant>& value, const QString& keyPath);
    // Records with the undo manager and marks the athlete dirty; nothing without an undo manager.
    void registerUndoOperation(const QString& operation, const QVariant& object, const platform::KeyValueChange* change,
                               const QString& keyPath);
    // Replays a record through the undoable operations, which record the redo.
    void executeUndo(const QVariantMap& record);

    // ---- observation of the entries ----
    void addObserverForWeightHistoryItem(Item& item);
    void removeObserverForWeightHistoryItem(Item& item);
    void addAllObservers();
    void removeAllObservers();
    bool observingWeightHistory() const { return m_observingWeightHistory; }
    void notifyCurrentPropertiesChanged();
    // Drops the sorted log and the lookups by date.
    void clearCachedSortedWeightHistory();

    // ---- bulk additions: one notification pair however deep they nest ----
    void sendAddMultipleEntryWillBeginNotification();
    void sendAddMultipleEntryDidEndNotification();

    // ---- lookups by date ----
    static constexpr double bestGuessWeight() { return 80.0; }
    static constexpr qint64 bestGuessMaximumHeartrate() { return 185; }
    static constexpr qint64 bestGuessRestingHeartrate() { return 60; }
    // The athlete on the date moved by whole calendar days (the latest entry's date when no
    // date is given): interpolated between the neighbouring entries and completed from the
    // nearest entries that hold a value. The same object for the same date until the log
    // changes; treat it as read-only. With best guess, missing weight and heart rates are
    // guessed (in a new object); without, none when nothing is known.
    ItemRef historyItemForDate(std::optional<platform::Date> date, qint64 offsetByDays, bool useBestGuess) const;
    ItemRef historyItemForDate(std::optional<platform::Date> date, bool useBestGuess) const
    {
        return historyItemForDate(date, 0, useBestGuess);
    }
    // Fills the entry's missing carried keys walking the sorted log from the index (+1 or -1).
    static void fillHistoryItem(Item& item, const ItemList& sortedHistory, qsizetype fromIndex, int direction);
    // The keys a lookup completes from neighbouring entries, in order.
    static const QList<AthleteMeasure>& carriedMeasures();
    // The latest log entry up to and including the date that holds a value for the key; all
    // entries without a date.
    ItemRef itemWithValueForKey(const QString& key, std::optional<platform::Date> onOrBefore) const;
    // A copy of the latest entry completed from the earlier ones; cached; none for an empty log.
    ItemRef currentAccumulatedHistoryItem() const;

    // ---- ages and estimates ----
    // Years of 365.25 days from the date to now; 0 without a date.
    static double ageSince(std::optional<platform::Date> date);
    double currentAge() const { return ageSince(m_birthDay); }
    std::optional<qint64> currentAgeInt() const;
    // Years from the birthday to the date; 0 when either is missing.
    double ageInYearsOn(std::optional<platform::Date> date) const;
    static qint64 calculateMaxHeartrateForAge(double age);
    // Fill a missing or 0 maximum and resting heart rate from the age (not without a date or birthday).
    void calculateHeartratesForItem(Item& item, double age) const;
    void calculateHeartratesForItem(Item& item) const { calculateHeartratesForItem(item, ageInYearsOn(item.date())); }
    void calculateHeartratesForItems(const ItemList& items) const;
    void calculateHeartrates() const { calculateHeartratesForItems(m_weightHistory); }
    // Whether an entry holds a maximum heart rate below 85 % of the age-based one; with
    // `remove` those values are cleared. NO without a birthday.
    bool checkMaximumHeartrates(bool remove);
    static double totalActiveHoursInActivities(const Activities& activities);
    static double activityIntensityRatingFactorForDate(std::optional<platform::Date> date, const Activities& activities);
    // Basal and active metabolic rates by the option bits; a factor of 0 is taken from the
    // activities of the seven days up to the entry.
    void calculateMetabolicRatesForItem(Item& item, unsigned options, bool overwrite, double activityLevelFactor,
                                        const Activities& activities) const;
    void calculateMetabolicRatesForItems(const ItemList& items, unsigned options, bool overwrite,
                                         double activityLevelFactor, const Activities& activities) const;
    void calculateMetabolicRatesWithOptions(unsigned options, double activityLevelFactor,
                                            const Activities& activities) const
    {
        calculateMetabolicRatesForItems(m_weightHistory, options, false, activityLevelFactor, activities);
    }

    // ---- exchange ----
    // A header of the column keys, then one line per entry by date, ";"-separated; none when empty.
    static std::optional<QString> CSVStringFromHistoryItems(const ItemList& items);
    // The imported entries new to this log; with a list, entries of known dates that hold
    // more values are appended to it as candidates.
    ItemList filterHistoryItems(const ItemList& items, Candidates* updateCandidates) const;
    // Adds (filtered when verifying) and completes existing entries; the number added plus completed.
    qint64 importHistoryItems(const ItemList& items, bool verifyingUniqueness);
    void applyLogUpdatesWithCandidates(const Candidates& candidates);
    qint64 importHistoryItemsFromAthlete(const TarvikAthlete& other)
    {
        return importHistoryItems(other.weightHistory(), false);
    }
    // Withings measure groups merged by date ("date" required), sorted by date.
    static QList<QVariantMap> consolidateWithingsHistory(const QList<QVariantMap>& measures);
    qint64 importWithingsHistory(const QList<QVariantMap>& measures, bool verifyingUniqueness);
    // Merges the athlete received from the phone.
    void updateAthleteWithDataFrom(const TarvikAthlete& other);

    // ---- archive class "TarvikAthlete" ----
    static void registerCoding();
    static platform::Ref<TarvikAthlete> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikAthlete"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    struct ForImport {};
    explicit TarvikAthlete(ForImport);

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void entryDidChange(const QString& keyPath, Item& item, const platform::KeyValueChange& change);
    void willChangeCurrentProperties();
    void didChangeCurrentProperties();
    void setCurrentValue(AthleteMeasure measure, AthleteLogNumber value);
    AthleteLogNumber currentValue(AthleteMeasure measure) const;
    // The sorted entries that have a date (the lookups' view).
    const ItemList& datedSortedWeightHistory() const;
    ItemRef lookUpHistoryItem(platform::Date date) const;
    void removeDuplicateEntries();
    void upgradeHistory(bool updatedV23, bool cleanedUp302, bool updatedV503);

    QString m_name;
    std::optional<platform::Date> m_birthDay;
    bool m_birthDayIsDefault = false;
    qint32 m_gender = 0;
    std::optional<double> m_size;
    platform::Image m_picture;
    ItemList m_weightHistory;
    bool m_observingWeightHistory = false;
    platform::UndoManager* m_undoManager = nullptr;
    qint64 m_historyUpdateCounter = 0;
    bool m_autoAdjustingDependendKeys = false;
    bool m_syncUsingFitbit = false;
    std::optional<platform::Date> m_lastWithingsTimeStamp;
    std::optional<platform::Date> m_lastFitbitTimeStamp;
    std::optional<platform::Date> m_lastRunKeeperTimeStamp;
    std::set<platform::Date> m_removedHistoryItemDates;
    bool m_isDirty = false;
    qint64 m_sentNumberOfAddMultipleEntryWillBeginNotifications = 0;
    mutable bool m_maximumHeartratesUpdatedOnLoad = false;

    // Caches, dropped on every change of the log or of an entry.
    mutable std::optional<ItemList> m_cachedSortedWeightHistory;
    mutable std::optional<ItemList> m_cachedDatedSortedWeightHistory;
    mutable std::map<platform::Date, ItemRef> m_cachedWeightHistoryItems;
    mutable ItemRef m_currentAccumulatedHistoryItem;
};

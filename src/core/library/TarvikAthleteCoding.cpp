/*
 * Reads and writes the athlete in the keyed archive and repairs older logs as they are read.
 * encodeWithCoder writes the profile, the picture, the log as an array of entries and the removed
 * dates, and always writes the three upgrade flags as true, so an archive it wrote skips every
 * step of upgradeHistory when read back. decode reads every key first, then fills a scratch
 * athlete from initForImport, runs upgradeHistory while nothing is observed, and only then starts
 * observing. upgradeHistory clears measures stored only as 0, drops duplicate entries and clears
 * implausible maximum heart rates.
 */
#include "src/core/library/TarvikAthlete.h"

#include "src/core/library/ArchivedPicture.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <mutex>

using platform::CodedValue;
using platform::Date;
using Athlete = TarvikAthlete;

namespace {

// Archive key names, shared through athleteKeys; the last three flag keys say which repairs a log
// has already been through.
struct AthleteKeys {
    const QString name = QStringLiteral("name");
    const QString birthDay = QStringLiteral("birthDay");
    const QString birthDayIsDefault = QStringLiteral("birthDayIsDefault");
    const QString gender = QStringLiteral("gender");
    const QString size = QStringLiteral("size");
    const QString weightHistory = QStringLiteral("weightHistory");
    const QString cleanedUp302 = QStringLiteral("didCleanupHistoryVersion302");
    const QString updatedV23 = QStringLiteral("historyUpdatedV23");
    const QString updatedV503 = QStringLiteral("historyUpdatedV503");
    const QString syncUsingFitbit = QStringLiteral("syncUsingFitbit");
    const QString lastWithingsTimeStamp = QStringLiteral("lastWithingsTimeStamp");
    const QString lastFitbitTimeStamp = QStringLiteral("lastFitbitTimeStamp");
    const QString lastRunKeeperTimeStamp = QStringLiteral("lastRunKeeperTimeStamp");
    const QString removedHistoryItemDates = QStringLiteral("removedHistoryItemDates");
};

// A function-local static, built once on first use; C++ makes that first construction thread-safe.
const AthleteKeys& athleteKeys()
{
    static const AthleteKeys instance;
    return instance;
}

// The class name handed to the array decoder for the log's entries.
const QString kItemClass = QStringLiteral("TarvikAthleteWeightHistoryItem");

// No date is written as the nil value, which decodeDate reads back as none.
CodedValue codedDate(const std::optional<Date>& date)
{
    return date ? CodedValue(*date) : CodedValue();
}

std::optional<Date> decodeDate(platform::KeyedUnarchiver& coder, const QString& key)
{
    const CodedValue value = decodeDateForKey(coder, key);
    return value.isNil() ? std::nullopt : std::optional(value.toDate());
}

// A date as the system log shows dates.
QString dateDescription(const std::optional<Date>& date)
{
    // Shown in UTC with a fixed "+0000" suffix; no date prints as "(null)".
    return date ? date->toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"))
                : QStringLiteral("(null)");
}

// The values besides the clonable ones that an entry must not lose to the clean-up: flags,
// flag notes, notes and picture. Present values sort first; with `treatNilAsEqual` a value
// here and none there counts as the same.
platform::ComparisonResult compareExtras(const TarvikAthleteWeightHistoryItem& a,
                                         const TarvikAthleteWeightHistoryItem& b, bool treatNilAsEqual)
{
    // Both present or both absent give same; present only here gives ascending, or same with
    // treatNilAsEqual; absent here but present there gives descending even with treatNilAsEqual,
    // so the rule is one-sided: a has notes and b has none gives same, the reverse gives
    // descending.
    const auto presence = [treatNilAsEqual](bool here, bool there) {
        if (here == there)
            return platform::OrderedSame;
        if (here)
            return treatNilAsEqual ? platform::OrderedSame : platform::OrderedAscending;
        return platform::OrderedDescending;
    };
    // Two non-empty texts compare by value; when either is empty only presence counts.
    const auto text = [&](const QString& here, const QString& there) {
        if (!here.isEmpty() && !there.isEmpty())
            return here == there ? platform::OrderedSame
                                 : (here < there ? platform::OrderedAscending : platform::OrderedDescending);
        return presence(!here.isEmpty(), !there.isEmpty());
    };
    platform::ComparisonResult result = platform::OrderedSame;
    // Flags are compared by value only when both are set and differ; otherwise a non-zero flag
    // counts as present.
    if (a.flags() != 0 && b.flags() != 0 && a.flags() != b.flags())
        result = a.flags() < b.flags() ? platform::OrderedAscending : platform::OrderedDescending;
    else
        result = presence(a.flags() != 0, b.flags() != 0);
    if (result == platform::OrderedSame)
        result = text(a.flagNotes(), b.flagNotes());
    if (result == platform::OrderedSame)
        result = text(a.notes(), b.notes());
    // Pictures have no order; for sorting only their presence counts.
    if (result == platform::OrderedSame && treatNilAsEqual && a.hasPicture() && b.hasPicture()
        && a.picture().bitmap() != b.picture().bitmap())
        result = platform::OrderedDescending;
    if (result == platform::OrderedSame)
        result = presence(a.hasPicture(), b.hasPicture());
    return result;
}

} // namespace

// Registers the entry class together with the athlete class, once per process however often or
// from however many threads this is called.
void Athlete::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Item::registerCoding();
        platform::registerCodingClass<Athlete>(QStringLiteral("TarvikAthlete"), platform::ArchiveClass::Object,
                                               &Athlete::decode);
    });
}

void Athlete::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    const AthleteKeys& k = athleteKeys();
    // An empty name is written as nil.
    coder.encodeObject(m_name.isEmpty() ? CodedValue() : CodedValue(m_name), k.name);
    coder.encodeObject(codedDate(m_birthDay), k.birthDay);
    coder.encodeBool(m_birthDayIsDefault, k.birthDayIsDefault);
    coder.encodeInt32(m_gender, k.gender);
    coder.encodeObject(m_size ? CodedValue(*m_size) : CodedValue(), k.size);
    QByteArray png;
    encodePicture(coder, m_picture, png);
    QList<CodedValue> items;
    items.reserve(m_weightHistory.size());
    for (const ItemRef& item : m_weightHistory)
        items.append(CodedValue(item));
    coder.encodeObject(CodedValue::array(items, true), k.weightHistory);
    // The log being written is already in repaired form, so these flags stop a later read from
    // repairing it again.
    coder.encodeBool(true, k.cleanedUp302);
    coder.encodeBool(true, k.updatedV23);
    coder.encodeBool(true, k.updatedV503);
    coder.encodeBool(m_syncUsingFitbit, k.syncUsingFitbit);
    coder.encodeObject(codedDate(m_lastWithingsTimeStamp), k.lastWithingsTimeStamp);
    coder.encodeObject(codedDate(m_lastFitbitTimeStamp), k.lastFitbitTimeStamp);
    coder.encodeObject(codedDate(m_lastRunKeeperTimeStamp), k.lastRunKeeperTimeStamp);
    QList<CodedValue> dates;
    for (const Date& date : m_removedHistoryItemDates)
        dates.append(CodedValue(date));
    coder.encodeObject(CodedValue::set(dates, true), k.removedHistoryItemDates);
    // Archiving resets the load-repair flag (mutable, so it can change here) to NO.
    m_maximumHeartratesUpdatedOnLoad = false;
}

platform::Ref<Athlete> Athlete::decode(platform::KeyedUnarchiver& coder)
{
    // Everything is read before the athlete is built, so that a value of the wrong class
    // fails the whole part and leaves no half-built athlete behind.
    const AthleteKeys& k = athleteKeys();
    const QString name = decodeStringForKey(coder, k.name).toString();
    const std::optional<Date> birthDay = decodeDate(coder, k.birthDay);
    const bool birthDayIsDefault = coder.decodeBool(k.birthDayIsDefault);
    const qint32 gender = coder.decodeInt32(k.gender);
    const CodedValue size = decodeNumberForKey(coder, k.size);
    // A PNG picture is used when present; otherwise the older picture form is read.
    const std::optional<QByteArray> png = decodePicturePng(coder);
    const platform::Image picture =
        png ? pictureFromPng(*png, QStringLiteral("Athlete")) : decodeLegacyPicture(coder);
    const CodedValue items = decodeMutableArrayOfObjectsOfClass(coder, kItemClass, k.weightHistory);
    const bool updatedV23 = coder.decodeBool(k.updatedV23);
    const bool cleanedUp302 = coder.decodeBool(k.cleanedUp302);
    const bool updatedV503 = coder.decodeBool(k.updatedV503);
    const bool syncUsingFitbit = coder.decodeBool(k.syncUsingFitbit);
    const std::optional<Date> lastWithings = decodeDate(coder, k.lastWithingsTimeStamp);
    const std::optional<Date> lastFitbit = decodeDate(coder, k.lastFitbitTimeStamp);
    const std::optional<Date> lastRunKeeper = decodeDate(coder, k.lastRunKeeperTimeStamp);
    const CodedValue removedDates = decodeSetOfObjectsOfClass(coder, platform::ArchiveClass::Date, k.removedHistoryItemDates);

    // A scratch athlete observes nothing, so these direct writes and the upgrades below record no
    // undo.
    const platform::Ref<Athlete> athlete = initForImport();
    athlete->m_name = name;
    athlete->m_birthDay = birthDay;
    athlete->m_birthDayIsDefault = birthDayIsDefault;
    athlete->m_gender = gender;
    // A nil size leaves the height as none.
    if (!size.isNil())
        athlete->m_size = size.toDouble();
    athlete->m_picture = picture;
    for (const CodedValue& item : items.items())
        athlete->m_weightHistory.append(item.objectAs<Item>());
    athlete->m_syncUsingFitbit = syncUsingFitbit;
    athlete->m_lastWithingsTimeStamp = lastWithings;
    athlete->m_lastFitbitTimeStamp = lastFitbit;
    athlete->m_lastRunKeeperTimeStamp = lastRunKeeper;
    for (const CodedValue& date : removedDates.items())
        athlete->m_removedHistoryItemDates.insert(date.toDate());
    // Before observing starts: the upgrades record no undo and post nothing.
    athlete->upgradeHistory(updatedV23, cleanedUp302, updatedV503);
    // The flag is set before addAllObservers; unlike other scratch athletes, a decoded one ends up
    // observing like a document's athlete.
    athlete->m_observingWeightHistory = true;
    athlete->addAllObservers();
    return athlete;
}

void Athlete::upgradeHistory(bool updatedV23, bool cleanedUp302, bool updatedV503)
{
    // A key is cleared only when no entry holds a value other than 0 for it: resting heart rates
    // all 0 are removed from every entry, but one real value keeps all the zeros of that key.
    if (!updatedV23) {
        // Older logs stored 0 for "no value".
        for (const QString key : {"restingHeartrate", "maximumHeartrate", "VO2max"})
            if (!historyAvailableForKey(key))
                clearHistoryForKey(key);
    }
    if (!cleanedUp302)
        removeDuplicateEntries();
    if (!updatedV503)
        m_maximumHeartratesUpdatedOnLoad = checkMaximumHeartrates(true);
}

void Athlete::removeDuplicateEntries()
{
    QElapsedTimer timer;
    timer.start();
    // cleanupCompare decides first; the flags, notes and picture only break its ties.
    const auto order = [](const ItemRef& a, const ItemRef& b, bool treatNilAsEqual) {
        const platform::ComparisonResult result = a->cleanupCompare(*b, treatNilAsEqual);
        return result != platform::OrderedSame ? result : compareExtras(*a, *b, treatNilAsEqual);
    };
    ItemList sorted = m_weightHistory;
    // The stable sort uses the strict order, where a present note sorts before none. Example: A
    // with a note and B without otherwise equal: A comes first and order(A, B, true) is same, so B
    // is dropped; with B first, order(B, A, true) would be descending and both would stay.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const ItemRef& a, const ItemRef& b) { return order(a, b, false) == platform::OrderedAscending; });
    const auto report = [](const ItemRef& reference, qint64 count) {
        platform::logLine(
            QStringLiteral("Duplicate log items for date %1: %2").arg(dateDescription(reference->date())).arg(count));
    };
    qint64 duplicates = 0;
    ItemRef reference;
    // Each item is compared with the first entry of its run, not with the entry before it.
    for (const ItemRef& item : std::as_const(sorted)) {
        // Besides equal or absent clonable values, an entry counts as a duplicate only when
        // its flags, notes and picture are absent or equal too, so that no note is lost.
        if (reference && order(reference, item, true) == platform::OrderedSame) {
            item->setIsPreExisting(true);
            ++duplicates;
            continue;
        }
        // A finished run is reported before the reference moves on.
        if (duplicates > 0)
            report(reference, duplicates);
        duplicates = 0;
        reference = item;
    }
    // The last run has no following entry, so it is reported here.
    if (duplicates > 0)
        report(reference, duplicates);

    qint64 removed = 0;
    // Walking backwards keeps removeAt from shifting indexes still to be visited; the entries that
    // stay keep their order of addition.
    for (qsizetype index = m_weightHistory.size() - 1; index >= 0; --index) {
        if (m_weightHistory.at(index)->isPreExisting()) {
            m_weightHistory.removeAt(index);
            ++removed;
        }
    }
    if (removed > 0)
        platform::logLine(QStringLiteral("Duplicate log items removed: %1 (%2ms)")
                              .arg(removed)
                              .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 3));
}

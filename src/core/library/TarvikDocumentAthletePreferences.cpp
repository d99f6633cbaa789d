/*
 * Gives the athlete log's view settings their key-value access and their archive form.
 * staticKeyTable publishes the plain settings and the two locked object settings by name, so
 * observers and bindings reach them through the getters and setters. The layout index and the two
 * authorisation dictionaries are not in that table. encodeWithCoder writes one value per key, and
 * decode starts from a default-constructed set and overwrites each field from the archive, moving
 * an old filter index forward. registerCoding must run before an archive holding this class is
 * read, because decode is reached only through that registration.
 */
#include "src/core/library/TarvikDocumentAthletePreferences.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using platform::CodedValue;
using AthletePreferences = TarvikDocumentAthletePreferences;
using namespace plaincoding;

namespace {

// The setters in this file reuse the sort-key and column-setup strings as their
// change-notification keys, so each string must equal the name given to the key table.
const QString kTableSortDescriptorKeyKey = QStringLiteral("tableSortDescriptorKey");
const QString kTableSortDescriptorAscendingKey = QStringLiteral("tableSortDescriptorAscending");
const QString kTableColumnSetupKey = QStringLiteral("tableColumnSetup");
const QString kShowTableKey = QStringLiteral("showTable");
const QString kLastTableSizeKey = QStringLiteral("lastTableSize");
const QString kShowInspectorKey = QStringLiteral("showInspector");
const QString kDisplayBasicKey = QStringLiteral("displayBasicChartMembers");
const QString kDisplayFitnessKey = QStringLiteral("displayFitnessChartMembers");
const QString kDisplayTrainingKey = QStringLiteral("displayTrainingChartMembers");
const QString kDisplayBodyKey = QStringLiteral("displayBodyChartMembers");
const QString kDisplayConstitutionKey = QStringLiteral("displayConstitutionChartMembers");
const QString kDisplayInfoKey = QStringLiteral("displayInfoChartMembers");
const QString kPictureInspectorTabIndexKey = QStringLiteral("pictureInspectorTabIndex");
const QString kFilterSelectionIndexKey = QStringLiteral("filterSelectionIndex");
// Before this marker the filter list began with nine entries fewer.
const QString kFilterSelectionIndexUpdatedKey = QStringLiteral("filterSelectionIndex_updated342");
const QString kLayoutIndexKey = QStringLiteral("layoutIndex");
const QString kWithingsAuthorizationInfoKey = QStringLiteral("withingsAuthorizationInfo");
const QString kFitbitAuthorizationInfoKey = QStringLiteral("fitbitAuthorizationInfo");
// The shift decode applies to a positive filter index read from an archive that lacks the updated
// flag, e.g. 3 becomes 12.
constexpr qint64 kFilterEntriesAddedIn342 = 9;

} // namespace

// Chained to Object's table so inherited keys stay reachable. Fourteen settings are listed, each
// with the getter and setter that key-value access calls. Each name must equal the key its setter
// notifies with, or observers of that key miss its changes.
const platform::KeyTable& AthletePreferences::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<AthletePreferences>(&Object::staticKeyTable())
            .property(QStringLiteral("tableSortDescriptorKey"), &AthletePreferences::tableSortDescriptorKey,
                      &AthletePreferences::setTableSortDescriptorKey)
            .property(QStringLiteral("tableSortDescriptorAscending"), &AthletePreferences::tableSortDescriptorAscending,
                      &AthletePreferences::setTableSortDescriptorAscending)
            .property(QStringLiteral("tableColumnSetup"), &AthletePreferences::tableColumnSetup, &AthletePreferences::setTableColumnSetup)
            .property(QStringLiteral("showTable"), &AthletePreferences::showTable, &AthletePreferences::setShowTable)
            .property(QStringLiteral("lastTableSize"), &AthletePreferences::lastTableSize, &AthletePreferences::setLastTableSize)
            .property(QStringLiteral("showInspector"), &AthletePreferences::showInspector, &AthletePreferences::setShowInspector)
            .property(QStringLiteral("displayBasicChartMembers"), &AthletePreferences::displayBasicChartMembers,
                      &AthletePreferences::setDisplayBasicChartMembers)
            .property(QStringLiteral("displayFitnessChartMembers"), &AthletePreferences::displayFitnessChartMembers,
                      &AthletePreferences::setDisplayFitnessChartMembers)
            .property(QStringLiteral("displayTrainingChartMembers"), &AthletePreferences::displayTrainingChartMembers,
                      &AthletePreferences::setDisplayTrainingChartMembers)
            .property(QStringLiteral("displayBodyChartMembers"), &AthletePreferences::displayBodyChartMembers,
                      &AthletePreferences::setDisplayBodyChartMembers)
            .property(QStringLiteral("displayConstitutionChartMembers"), &AthletePreferences::displayConstitutionChartMembers,
                      &AthletePreferences::setDisplayConstitutionChartMembers)
            .property(QStringLiteral("displayInfoChartMembers"), &AthletePreferences::displayInfoChartMembers,
                      &AthletePreferences::setDisplayInfoChartMembers)
            .property(QStringLiteral("pictureInspectorTabIndex"), &AthletePreferences::pictureInspectorTabIndex,
                      &AthletePreferences::setPictureInspectorTabIndex)
            .property(QStringLiteral("filterSelectionIndex"), &AthletePreferences::filterSelectionIndex,
                      &AthletePreferences::setFilterSelectionIndex)
            .build();
    return table;
}

// Fields take the initialisers in the header, and decode starts from these values before
// overwriting them.
AthletePreferences::TarvikDocumentAthletePreferences() = default;

// Object-valued settings sit in a LockedValue and get their will/did change notifications written
// out by hand, because the header uses setAndNotify only for plain flags and indexes.
void AthletePreferences::setTableSortDescriptorKey(const std::optional<QString>& key)
{
    willChangeValueForKey(kTableSortDescriptorKeyKey);
    m_tableSortDescriptorKey.set(key);
    didChangeValueForKey(kTableSortDescriptorKeyKey);
}

void AthletePreferences::setTableColumnSetup(const CodedValue& setup)
{
    willChangeValueForKey(kTableColumnSetupKey);
    m_tableColumnSetup.set(setup);
    didChangeValueForKey(kTableColumnSetupKey);
}

// Unlike the other setters, the two authorisation setters send no change notification and have no
// key-table entry.
void AthletePreferences::setWithingsAuthorizationInfo(const std::optional<CodedDictionary>& info)
{
    m_withingsAuthorizationInfo.set(info);
}

void AthletePreferences::setFitbitAuthorizationInfo(const std::optional<CodedDictionary>& info)
{
    m_fitbitAuthorizationInfo.set(info);
}

// call_once makes repeated or concurrent calls register the class once. The registered name must
// equal codingClassName so that saved archives can be read back through decode.
void AthletePreferences::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<AthletePreferences>(QStringLiteral("TarvikDocumentAthletePreferences"),
                                               platform::ArchiveClass::Object, &AthletePreferences::decode);
    });
}

void AthletePreferences::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // An absent sort key is written as an empty CodedValue rather than skipped.
    const std::optional<QString> sortKey = m_tableSortDescriptorKey.get();
    coder.encodeObject(sortKey ? CodedValue(*sortKey) : CodedValue(), kTableSortDescriptorKeyKey);
    coder.encodeBool(m_tableSortDescriptorAscending, kTableSortDescriptorAscendingKey);
    coder.encodeObject(m_tableColumnSetup.get(), kTableColumnSetupKey);
    coder.encodeBool(m_showTable, kShowTableKey);
    coder.encodeInt64(m_lastTableSize, kLastTableSizeKey);
    coder.encodeBool(m_showInspector, kShowInspectorKey);
    coder.encodeBool(m_displayBasicChartMembers, kDisplayBasicKey);
    coder.encodeBool(m_displayFitnessChartMembers, kDisplayFitnessKey);
    coder.encodeBool(m_displayTrainingChartMembers, kDisplayTrainingKey);
    coder.encodeBool(m_displayBodyChartMembers, kDisplayBodyKey);
    coder.encodeBool(m_displayConstitutionChartMembers, kDisplayConstitutionKey);
    coder.encodeBool(m_displayInfoChartMembers, kDisplayInfoKey);
    coder.encodeInt64(m_pictureInspectorTabIndex, kPictureInspectorTabIndexKey);
    coder.encodeInt64(m_filterSelectionIndex, kFilterSelectionIndexKey);
    // Always written as true, so reading this archive back never applies the nine-entry shift to
    // an index that is already current.
    coder.encodeBool(true, kFilterSelectionIndexUpdatedKey);
    // The layout index is written in its coded dictionary form.
    coder.encodeObject(codedDictionary(m_layoutIndex), kLayoutIndexKey);
}

// The default-constructed set's initialisers hold only until each key is read. What a missing key
// yields depends on the plaincoding helpers.
AthletePreferences::Ref AthletePreferences::decode(platform::KeyedUnarchiver& coder)
{
    auto preferences = std::make_shared<AthletePreferences>();
    preferences->m_tableSortDescriptorKey.set(decodeString(coder, kTableSortDescriptorKeyKey));
    preferences->m_tableSortDescriptorAscending = decodeBool(coder, kTableSortDescriptorAscendingKey);
    // Column setup is read expecting an array-class object and is stored whole.
    preferences->m_tableColumnSetup.set(decodeObject(coder, platform::ArchiveClass::Array, kTableColumnSetupKey));
    preferences->m_showTable = decodeBool(coder, kShowTableKey);
    preferences->m_lastTableSize = decodeInteger(coder, kLastTableSizeKey);
    preferences->m_showInspector = decodeBool(coder, kShowInspectorKey);
    preferences->m_displayBasicChartMembers = decodeBool(coder, kDisplayBasicKey);
    preferences->m_displayFitnessChartMembers = decodeBool(coder, kDisplayFitnessKey);
    // The training flag is the only flag read with a third argument, true.
    preferences->m_displayTrainingChartMembers = decodeBool(coder, kDisplayTrainingKey, true);
    preferences->m_displayBodyChartMembers = decodeBool(coder, kDisplayBodyKey);
    preferences->m_displayConstitutionChartMembers = decodeBool(coder, kDisplayConstitutionKey);
    preferences->m_displayInfoChartMembers = decodeBool(coder, kDisplayInfoKey);
    preferences->m_pictureInspectorTabIndex = decodeInteger(coder, kPictureInspectorTabIndexKey);
    // An archive without the flag uses the old numbering, so a positive index moves past the nine
    // added entries, e.g. 3 becomes 12. An index of 0 or below is kept as read.
    qint64 filterIndex = decodeInteger(coder, kFilterSelectionIndexKey);
    if (!decodeBool(coder, kFilterSelectionIndexUpdatedKey) && filterIndex > 0)
        filterIndex += kFilterEntriesAddedIn342;
    preferences->m_filterSelectionIndex = filterIndex;
    // A missing layout index becomes an empty dictionary. The authorisation optionals below are
    // stored exactly as decodeDictionary returns them.
    preferences->m_layoutIndex = decodeDictionary(coder, QString(), kLayoutIndexKey).value_or(CodedDictionary());
    preferences->m_withingsAuthorizationInfo.set(decodeDictionary(coder, QString(), kWithingsAuthorizationInfoKey));
    preferences->m_fitbitAuthorizationInfo.set(decodeDictionary(coder, QString(), kFitbitAuthorizationInfoKey));
    return preferences;
}

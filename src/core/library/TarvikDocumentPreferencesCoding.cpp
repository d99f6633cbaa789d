/*
 * Writes a document's preferences to a keyed archive and rebuilds them from one. encodeWithCoder
 * writes each persisted field under the string keys below. decode creates the object, fixes its
 * document id and secret store, then runs five decode helpers whose order matters. Each owned
 * sub-object found missing is replaced by a fresh or legacy-built one rather than left null.
 * Legacy keys are only read, and secrets go through the per-document secret store instead of the
 * archive.
 */
#include "src/core/library/TarvikDocumentPreferences.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <QUuid>
#include <cmath>
#include <mutex>

using platform::CodedValue;
using Preferences = TarvikDocumentPreferences;
using namespace plaincoding;

namespace {

// Each key must match between encodeWithCoder and the decode helpers; changing one string leaves
// that value in existing archives unread, and the field falls back to its default.
const QString kDocumentIDKey = QStringLiteral("documentID");
const QString kChartPreferencesKey = QStringLiteral("chartPreferences");
const QString kSummaryPreferencesKey = QStringLiteral("summaryPreferences");
const QString kAthletePreferencesKey = QStringLiteral("athletePreferences");
const QString kVariableConfigurationKey = QStringLiteral("variableConfiguration");
const QString kPublishingPreferencesKey = QStringLiteral("publishingPreferences");
const QString kDashboardHiddenKey = QStringLiteral("dashboardHidden");
const QString kDisplayModeKey = QStringLiteral("displayMode");
const QString kShowSidebarKey = QStringLiteral("showSidebar");
const QString kShowActivitiesKey = QStringLiteral("showActivities");
const QString kShowTrackKey = QStringLiteral("showTrack");
const QString kShowChartKey = QStringLiteral("showChart");
const QString kLastTrackSizeKey = QStringLiteral("lastTrackSize");
const QString kLastChartSizeKey = QStringLiteral("lastChartSize");
const QString kShowAthleteInfoKey = QStringLiteral("showAthleteInfo");
const QString kCollapsedActivityGroupsKey = QStringLiteral("collapsedActivityGroups");
const QString kCollapsedEquipmentGroupsKey = QStringLiteral("collapsedEquipmentGroups");
const QString kActivityGroupByKeyKey = QStringLiteral("activityCollectionGroupByKey");
const QString kActivityGroupByAscendingKey = QStringLiteral("activityCollectionGroupByAscending");
const QString kActivitySortKeyKey = QStringLiteral("collectionSortKey");
const QString kActivitySortAscendingKey = QStringLiteral("collectionSortAscending");
// Current outline column key; decodeWindowSettings falls back to kLegacyOutlineColumnSetupKey when
// this one holds nil.
const QString kOutlineColumnSetupKey = QStringLiteral("outlineColumnSetup222");
const QString kOutlineSortKeyKey = QStringLiteral("outlineSortDescriptorKey");
const QString kOutlineSortAscendingKey = QStringLiteral("outlineSortDescriptorAscending");
const QString kSegmentOutlineColumnSetupKey = QStringLiteral("segmentOutlineColumnSetup");
const QString kSegmentOutlineSortKeyKey = QStringLiteral("segmentOutlineSortDescriptorKey");
const QString kSegmentOutlineSortAscendingKey = QStringLiteral("segmentOutlineSortDescriptorAscending");
const QString kTrackPointEditorColumnSetupKey = QStringLiteral("trackPointEditorColumnSetup");
const QString kEquipmentDisplayKey = QStringLiteral("equipmentDisplay");
const QString kEquipmentGroupByKeyKey = QStringLiteral("equipmentCollectionGroupByKey");
const QString kEquipmentGroupByAscendingKey = QStringLiteral("equipmentCollectionGroupByAscending");
const QString kEquipmentSortKeyKey = QStringLiteral("equipmentCollectionSortKey");
const QString kEquipmentSortAscendingKey = QStringLiteral("equipmentCollectionSortAscending");
const QString kEquipmentOutlineColumnSetupKey = QStringLiteral("equipmentOutlineColumnSetup");
const QString kEquipmentOutlineSortKeyKey = QStringLiteral("equipmentOutlineSortDescriptorKey");
const QString kEquipmentOutlineSortAscendingKey = QStringLiteral("equipmentOutlineSortDescriptorAscending");
const QString kTwitterAuthorizationInfoKey = QStringLiteral("twitterAuthorizationInfo");
const QString kFacebookAuthorizationInfoKey = QStringLiteral("facebookAuthorizationInfo");
const QString kPublishLocationInfoOnTwitterKey = QStringLiteral("publishLocationInfoOnTwitter");
const QString kPublishChartOnFacebookKey = QStringLiteral("publishChartOnFacebook");
const QString kStatusMessageVerbosityKey = QStringLiteral("statusMessageVerbosity");
const QString kLastNewObjectInfoKey = QStringLiteral("lastNewObjectInfo");
const QString kCalendarDisplayModeKey = QStringLiteral("calendarDisplayMode");
const QString kCalendarOrderedDescendingKey = QStringLiteral("calendarOrderedDescending");
const QString kAutoHideActivitySummaryKey = QStringLiteral("autoHideActivitySummary");
const QString kRecentSearchFiltersKey = QStringLiteral("recentSearchFilters");
const QString kDisplayTableInAthleteDetailsKey = QStringLiteral("displayTableInAthleteDetails");
const QString kSplitLayoutsKey = QStringLiteral("splitLayouts");
const QString kStartupMapLatitudeKey = QStringLiteral("startupMapLatitude");
const QString kStartupMapLongitudeKey = QStringLiteral("startupMapLongitude");
const QString kStartupMapZoomKey = QStringLiteral("startupMapZoom");
const QString kSyncPreferencesKey = QStringLiteral("syncPreferences");
const QString kRecorderTrackPreferencesKey = QStringLiteral("recorderTrackPreferences");
const QString kDashboardPreferencesKey = QStringLiteral("dashboardPreferences");
const QString kEquipmentPreferencesKey = QStringLiteral("equipmentPreferences");
const QString kIssuedPasscodesKey = QStringLiteral("issuedNetworkSyncPasscodes");
const QString kReceivedPasscodesKey = QStringLiteral("receivedNetworkSyncPasscodes");
const QString kActivityCollectionDisplayModeKey = QStringLiteral("activityCollectionDisplayMode");
const QString kEquipmentCollectionDisplayModeKey = QStringLiteral("equipmentCollectionDisplayMode");
const QString kShowEquipmentSidebarKey = QStringLiteral("showEquipmentSidebar");
const QString kShowEquipmentChartKey = QStringLiteral("showEquipmentChart");

// Keys of older versions, read and never written.
const QString kLegacyTrackPreferencesKey = QStringLiteral("trackPreferences");
const QString kLegacyOutlineColumnSetupKey = QStringLiteral("outlineColumnSetup");
const QString kLegacyLastNewActivityTypeIdKey = QStringLiteral("lastNewActivityTypeId");
const QString kLegacyDashboardDeselectedActivityTypeIdsKey = QStringLiteral("dashboardDeselectedActivityTypeIds");
const QString kLegacyDashboardInfoKeysKey = QStringLiteral("dashboardInfoKeys");
const QString kLegacyGarminConnectKey = QStringLiteral("garminConnectAuthorizationInfo");
const QString kLegacySuuntoMovescountKey = QStringLiteral("suuntoMovescountAuthorizationInfo");
const QString kLegacyStravaKey = QStringLiteral("stravaAuthorizationInfo");
const QString kLegacyRunKeeperKey = QStringLiteral("runKeeperAuthorizationInfo");
const QString kLegacyMapMyFitnessKey = QStringLiteral("mapMyFitnessAuthorizationInfo");

// An absent optional string becomes a nil CodedValue, so nothing is written in place of a missing
// value.
CodedValue codedText(const std::optional<QString>& text)
{
    return text ? CodedValue(*text) : CodedValue();
}

// Same rule for optional dictionaries; used for lastNewObjectInfo and splitLayouts.
CodedValue codedEntries(const std::optional<CodedDictionary>& dictionary)
{
    return dictionary ? codedDictionary(*dictionary) : CodedValue();
}

// Column setups are read only as arrays; callers test isNil to see that nothing usable came back.
CodedValue decodeColumnSetup(platform::KeyedUnarchiver& coder, const QString& key)
{
    return decodeObject(coder, platform::ArchiveClass::Array, key);
}

// Decodes an owned sub-object by its registered class name. The callers below treat a null result
// as absent and install a fallback, except the legacy track read, which is passed on as it is.
template <class T>
std::shared_ptr<T> decodeOwned(platform::KeyedUnarchiver& coder, const char* className, const QString& key)
{
    return decodeObjectAs<T>(coder, QString::fromLatin1(className), key);
}

} // namespace

void Preferences::registerCoding()
{
    // call_once makes repeated or concurrent calls register only once; the nested classes are
    // registered first, then this class's own decode.
    static std::once_flag once;
    std::call_once(once, [] {
        TarvikDocumentChartPreferences::registerCoding();
        TarvikDocumentSummaryPreferences::registerCoding();
        TarvikDocumentDashboardPreferences::registerCoding();
        TarvikDocumentEquipmentPreferences::registerCoding();
        TarvikDocumentAthletePreferences::registerCoding();
        TarvikDocumentPublishingPreferences::registerCoding();
        TarvikDocumentSyncPreferences::registerCoding();
        TarvikDocumentTrackPreferences::registerCoding();
        TarvikDocumentVariableConfiguration::registerCoding();
        // Maps this archive class name to decode, so an archived object of that class is rebuilt
        // through it.
        platform::registerCodingClass<Preferences>(QStringLiteral("TarvikDocumentPreferences"),
                                                   platform::ArchiveClass::Object, &Preferences::decode);
    });
}

// Optional values go out as nil, and four flags are stored negated; decoding reverses each of
// them.
void Preferences::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(CodedValue(m_documentID), kDocumentIDKey);
    coder.encodeObject(CodedValue(m_chartPreferences), kChartPreferencesKey);
    coder.encodeObject(CodedValue(m_summaryPreferences), kSummaryPreferencesKey);
    coder.encodeObject(CodedValue(m_athletePreferences), kAthletePreferencesKey);
    coder.encodeObject(CodedValue(m_variableConfiguration), kVariableConfigurationKey);
    coder.encodeObject(CodedValue(m_publishingPreferences), kPublishingPreferencesKey);
    // Stored as hidden, the inverse of m_dashboardVisible; decodeWindowSettings negates it back on
    // read.
    coder.encodeBool(!m_dashboardVisible, kDashboardHiddenKey);
    coder.encodeInt32(m_displayMode, kDisplayModeKey);
    coder.encodeBool(m_showSidebar, kShowSidebarKey);
    coder.encodeBool(m_showActivities, kShowActivitiesKey);
    coder.encodeBool(m_showTrack, kShowTrackKey);
    coder.encodeBool(m_showChart, kShowChartKey);
    coder.encodeInt64(m_lastTrackSize, kLastTrackSizeKey);
    coder.encodeInt64(m_lastChartSize, kLastChartSizeKey);
    coder.encodeBool(m_showAthleteInfo, kShowAthleteInfoKey);
    coder.encodeObject(codedStrings(m_collapsedActivityGroups, true), kCollapsedActivityGroupsKey);
    coder.encodeObject(codedStrings(m_collapsedEquipmentGroups, true), kCollapsedEquipmentGroupsKey);
    coder.encodeObject(codedText(m_activityCollectionGroupByKey), kActivityGroupByKeyKey);
    coder.encodeBool(m_activityCollectionGroupByAscending, kActivityGroupByAscendingKey);
    // Sort keys are plain strings, never optional, because decodeGrouping always fills them with a
    // default.
    coder.encodeObject(CodedValue(m_activityCollectionSortKey), kActivitySortKeyKey);
    coder.encodeBool(m_activityCollectionSortAscending, kActivitySortAscendingKey);
    // The column setup is kept as an already coded value and written back as it was read, under
    // the current key even when it came from the legacy one.
    coder.encodeObject(m_outlineColumnSetup, kOutlineColumnSetupKey);
    coder.encodeObject(codedText(m_outlineSortDescriptorKey), kOutlineSortKeyKey);
    // Written negated, so ascending true is stored as false; decodeWindowSettings inverts it
    // again. The segment and equipment outline flags below follow the same rule.
    coder.encodeBool(!m_outlineSortDescriptorAscending, kOutlineSortAscendingKey);
    coder.encodeObject(m_segmentOutlineColumnSetup, kSegmentOutlineColumnSetupKey);
    coder.encodeObject(codedText(m_segmentOutlineSortDescriptorKey), kSegmentOutlineSortKeyKey);
    coder.encodeBool(!m_segmentOutlineSortDescriptorAscending, kSegmentOutlineSortAscendingKey);
    coder.encodeObject(m_trackPointEditorColumnSetup, kTrackPointEditorColumnSetupKey);
    coder.encodeInt32(m_equipmentDisplay, kEquipmentDisplayKey);
    coder.encodeObject(codedText(m_equipmentCollectionGroupByKey), kEquipmentGroupByKeyKey);
    coder.encodeBool(m_equipmentCollectionGroupByAscending, kEquipmentGroupByAscendingKey);
    coder.encodeObject(CodedValue(m_equipmentCollectionSortKey), kEquipmentSortKeyKey);
    coder.encodeBool(m_equipmentCollectionSortAscending, kEquipmentSortAscendingKey);
    coder.encodeObject(m_equipmentOutlineColumnSetup, kEquipmentOutlineColumnSetupKey);
    coder.encodeObject(codedText(m_equipmentOutlineSortDescriptorKey), kEquipmentOutlineSortKeyKey);
    coder.encodeBool(!m_equipmentOutlineSortDescriptorAscending, kEquipmentOutlineSortAscendingKey);
    // The authorisations are in the secret store.
    coder.encodeBool(m_publishLocationInfoOnTwitter, kPublishLocationInfoOnTwitterKey);
    coder.encodeBool(m_publishChartOnFacebook, kPublishChartOnFacebookKey);
    coder.encodeInt32(m_statusMessageVerbosity, kStatusMessageVerbosityKey);
    // Always written in dictionary form; the legacy single activity type id key is never written.
    coder.encodeObject(codedEntries(m_lastNewObjectInfo), kLastNewObjectInfoKey);
    coder.encodeInt32(m_calendarDisplayMode, kCalendarDisplayModeKey);
    coder.encodeBool(m_calendarOrderedDescending, kCalendarOrderedDescendingKey);
    coder.encodeBool(m_autoHideActivitySummary, kAutoHideActivitySummaryKey);
    coder.encodeObject(codedStrings(m_recentSearchFilters), kRecentSearchFiltersKey);
    coder.encodeBool(m_displayTableInAthleteDetails, kDisplayTableInAthleteDetailsKey);
    coder.encodeObject(codedEntries(m_splitLayouts), kSplitLayoutsKey);
    // Latitude and longitude are written only when a coordinate exists; zoom goes out either way.
    if (m_startupMapCoordinate) {
        coder.encodeDouble(m_startupMapCoordinate->latitude(), kStartupMapLatitudeKey);
        coder.encodeDouble(m_startupMapCoordinate->longitude(), kStartupMapLongitudeKey);
    }
    coder.encodeDouble(m_startupMapZoom, kStartupMapZoomKey);
    coder.encodeObject(CodedValue(m_syncPreferences), kSyncPreferencesKey);
    coder.encodeObject(CodedValue(m_recorderTrackPreferences), kRecorderTrackPreferencesKey);
    coder.encodeObject(CodedValue(m_dashboardPreferences), kDashboardPreferencesKey);
    coder.encodeObject(CodedValue(m_equipmentPreferences), kEquipmentPreferencesKey);
    // The pass codes are in the secret store.
    coder.encodeInt32(m_activityCollectionDisplayMode, kActivityCollectionDisplayModeKey);
    coder.encodeInt32(m_equipmentCollectionDisplayMode, kEquipmentCollectionDisplayModeKey);
    coder.encodeBool(m_showEquipmentSidebar, kShowEquipmentSidebarKey);
    coder.encodeBool(m_showEquipmentChart, kShowEquipmentChartKey);
}

Preferences::Ref Preferences::decode(platform::KeyedUnarchiver& coder)
{
    // Created with the Decoding tag, then filled field by field by the steps below.
    Ref preferences(new Preferences(Decoding{}));
    // A missing id gets a new UUID, without braces and in upper case, so every decoded document
    // has an id for its secret store. value_or builds that UUID even when the archive holds an id,
    // but only the stored one is kept.
    preferences->m_documentID =
        decodeString(coder, kDocumentIDKey).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // The store is tied to the id chosen above; decodeSecrets later reads and writes through it,
    // so it must exist first.
    preferences->m_secrets = std::make_shared<DocumentSecrets>(preferences->m_documentID);
    // Must run before decodeSyncAndDashboard, whose sync fallback reads two authorisations from
    // m_athletePreferences.
    preferences->decodeSubObjects(coder);
    preferences->decodeWindowSettings(coder);
    preferences->decodeGrouping(coder);
    preferences->decodeSheetsAndMap(coder);
    preferences->decodeSyncAndDashboard(coder);
    // Last, because it attaches the store to m_syncPreferences, which decodeSyncAndDashboard
    // always leaves non-null.
    preferences->decodeSecrets(coder);
    return preferences;
}

// Steps 2 to 4: the owned settings that come before the window settings.
void Preferences::decodeSubObjects(platform::KeyedUnarchiver& coder)
{
    // A missing chart set would fail its first user: it reads as a new one like the others.
    m_chartPreferences = decodeOwned<TarvikDocumentChartPreferences>(coder, "TarvikDocumentChartPreferences",
                                                                     kChartPreferencesKey);
    if (!m_chartPreferences)
        m_chartPreferences = std::make_shared<TarvikDocumentChartPreferences>();
    m_summaryPreferences = decodeOwned<TarvikDocumentSummaryPreferences>(coder, "TarvikDocumentSummaryPreferences",
                                                                         kSummaryPreferencesKey);
    if (!m_summaryPreferences)
        m_summaryPreferences = TarvikDocumentSummaryPreferences::make();
    m_athletePreferences = decodeOwned<TarvikDocumentAthletePreferences>(coder, "TarvikDocumentAthletePreferences",
                                                                         kAthletePreferencesKey);
    if (!m_athletePreferences)
        m_athletePreferences = std::make_shared<TarvikDocumentAthletePreferences>();
    m_variableConfiguration = decodeOwned<TarvikDocumentVariableConfiguration>(
        coder, "TarvikDocumentVariableConfiguration", kVariableConfigurationKey);
    // With no current configuration, one is built from the legacy track preferences, which may
    // themselves be absent and then arrive as null.
    if (!m_variableConfiguration)
        m_variableConfiguration = TarvikDocumentVariableConfiguration::initWithLegacyTrackPreferences(
            decodeOwned<TarvikDocumentTrackPreferences>(coder, "TarvikDocumentTrackPreferences",
                                                        kLegacyTrackPreferencesKey));
    m_publishingPreferences = decodeOwned<TarvikDocumentPublishingPreferences>(
        coder, "TarvikDocumentPublishingPreferences", kPublishingPreferencesKey);
    if (!m_publishingPreferences)
        m_publishingPreferences = std::make_shared<TarvikDocumentPublishingPreferences>();
}

// Steps 5, 6 and 8: visibility, sizes, collapsed groups and the outlines.
void Preferences::decodeWindowSettings(platform::KeyedUnarchiver& coder)
{
    m_dashboardVisible = !decodeBool(coder, kDashboardHiddenKey);
    m_displayMode = int(decodeInteger(coder, kDisplayModeKey));
    // Sidebar and activity list default to shown when their keys are missing; track, chart and
    // athlete info use decodeBool's own default.
    m_showSidebar = decodeBool(coder, kShowSidebarKey, true);
    m_showActivities = decodeBool(coder, kShowActivitiesKey, true);
    m_showTrack = decodeBool(coder, kShowTrackKey);
    m_showChart = decodeBool(coder, kShowChartKey);
    m_lastTrackSize = decodeInteger(coder, kLastTrackSizeKey);
    m_lastChartSize = decodeInteger(coder, kLastChartSizeKey);
    m_showAthleteInfo = decodeBool(coder, kShowAthleteInfoKey);
    // Missing group lists become empty lists, never nullopt.
    m_collapsedActivityGroups = decodeStrings(coder, kCollapsedActivityGroupsKey).value_or(QStringList());
    m_collapsedEquipmentGroups = decodeStrings(coder, kCollapsedEquipmentGroupsKey).value_or(QStringList());

    m_outlineColumnSetup = decodeColumnSetup(coder, kOutlineColumnSetupKey);
    // Nil under the current key falls back to the legacy key; the next encode writes the result
    // under the current key only.
    if (m_outlineColumnSetup.isNil())
        m_outlineColumnSetup = decodeColumnSetup(coder, kLegacyOutlineColumnSetupKey);
    m_outlineSortDescriptorKey = decodeString(coder, kOutlineSortKeyKey);
    // Inverted back from the stored value, so a stored false means ascending.
    m_outlineSortDescriptorAscending = !decodeBool(coder, kOutlineSortAscendingKey);
    m_segmentOutlineColumnSetup = decodeColumnSetup(coder, kSegmentOutlineColumnSetupKey);
    m_segmentOutlineSortDescriptorKey = decodeString(coder, kSegmentOutlineSortKeyKey);
    m_segmentOutlineSortDescriptorAscending = !decodeBool(coder, kSegmentOutlineSortAscendingKey);
    m_trackPointEditorColumnSetup = decodeColumnSetup(coder, kTrackPointEditorColumnSetupKey);
    m_equipmentDisplay = int(decodeInteger(coder, kEquipmentDisplayKey));
    m_equipmentOutlineColumnSetup = decodeColumnSetup(coder, kEquipmentOutlineColumnSetupKey);
    m_equipmentOutlineSortDescriptorKey = decodeString(coder, kEquipmentOutlineSortKeyKey);
    m_equipmentOutlineSortDescriptorAscending = !decodeBool(coder, kEquipmentOutlineSortAscendingKey);
}

// Steps 7 and 9: a stored group key outside the valid set goes back to the default.
void Preferences::decodeGrouping(platform::KeyedUnarchiver& coder)
{
    // Reset first, so an archive without a group key leaves no grouping and descending order.
    m_activityCollectionGroupByKey = std::nullopt;
    m_activityCollectionGroupByAscending = false;
    // The ascending flag is read only when a group key is stored.
    if (coder.containsValueForKey(kActivityGroupByKeyKey)) {
        m_activityCollectionGroupByKey = decodeString(coder, kActivityGroupByKeyKey);
        m_activityCollectionGroupByAscending = decodeBool(coder, kActivityGroupByAscendingKey);
        // Example: a stored key that fails the check becomes dateGroup, descending, and the stored
        // flag is discarded.
        if (!isValidActivityGroupingKey(m_activityCollectionGroupByKey)) {
            m_activityCollectionGroupByKey = QStringLiteral("dateGroup");
            m_activityCollectionGroupByAscending = false;
        }
    }
    // Whether a sort key is present decides if the ascending flag is read at all.
    const std::optional<QString> sortKey = decodeString(coder, kActivitySortKeyKey);
    m_activityCollectionSortKey = sortKey.value_or(QStringLiteral("date"));
    // Example: with no sort key the result is date, descending, and the flag is not read; with a
    // stored key the flag is used as stored.
    m_activityCollectionSortAscending = sortKey && decodeBool(coder, kActivitySortAscendingKey);

    m_equipmentCollectionGroupByKey = std::nullopt;
    m_equipmentCollectionGroupByAscending = false;
    if (coder.containsValueForKey(kEquipmentGroupByKeyKey)) {
        m_equipmentCollectionGroupByKey = decodeString(coder, kEquipmentGroupByKeyKey);
        m_equipmentCollectionGroupByAscending = decodeBool(coder, kEquipmentGroupByAscendingKey);
        // Unlike activities, an invalid equipment key falls back to localizedActivityType in
        // ascending order.
        if (!isValidEquipmentGroupingKey(m_equipmentCollectionGroupByKey)) {
            m_equipmentCollectionGroupByKey = QStringLiteral("localizedActivityType");
            m_equipmentCollectionGroupByAscending = true;
        }
    }
    const std::optional<QString> equipmentSortKey = decodeString(coder, kEquipmentSortKeyKey);
    m_equipmentCollectionSortKey = equipmentSortKey.value_or(QStringLiteral("name"));
    // The default runs the other way from activities: with no sort key the result is name,
    // ascending; with a stored key the stored flag is used.
    m_equipmentCollectionSortAscending = !equipmentSortKey || decodeBool(coder, kEquipmentSortAscendingKey);
}

// Steps 10 to 13.
void Preferences::decodeSheetsAndMap(platform::KeyedUnarchiver& coder)
{
    m_publishLocationInfoOnTwitter = decodeBool(coder, kPublishLocationInfoOnTwitterKey);
    m_publishChartOnFacebook = decodeBool(coder, kPublishChartOnFacebookKey);
    // Verbosity defaults to 1 when missing.
    m_statusMessageVerbosity = int(decodeInteger(coder, kStatusMessageVerbosityKey, 1));
    // The legacy single id wins over the dictionary key when both exist. It is wrapped into a
    // one-entry dictionary under kTarvikDocumentPreferencesLastNewActivityTypeIdKey; if it does
    // not decode as a string, the field keeps its default.
    if (coder.containsValueForKey(kLegacyLastNewActivityTypeIdKey)) {
        if (const std::optional<QString> typeId = decodeString(coder, kLegacyLastNewActivityTypeIdKey))
            m_lastNewObjectInfo = CodedDictionary{{kTarvikDocumentPreferencesLastNewActivityTypeIdKey, CodedValue(*typeId)}};
    } else {
        m_lastNewObjectInfo = decodeDictionary(coder, QString(), kLastNewObjectInfoKey);
    }
    m_calendarDisplayMode = int(decodeInteger(coder, kCalendarDisplayModeKey));
    // Calendar order and summary auto-hide default to true when missing.
    m_calendarOrderedDescending = decodeBool(coder, kCalendarOrderedDescendingKey, true);
    m_autoHideActivitySummary = decodeBool(coder, kAutoHideActivitySummaryKey, true);
    // Assigned straight from decodeStrings, without the empty-list default used for the collapsed
    // groups.
    m_recentSearchFilters = decodeStrings(coder, kRecentSearchFiltersKey);
    m_displayTableInAthleteDetails = decodeBool(coder, kDisplayTableInAthleteDetailsKey);
    // Each value must decode as a dictionary.
    m_splitLayouts = decodeDictionary(coder, platform::ArchiveClass::Dictionary, kSplitLayoutsKey);

    const double latitude = decodeDouble(coder, kStartupMapLatitudeKey);
    const double longitude = decodeDouble(coder, kStartupMapLongitudeKey);
    // (0, 0) marks no position; a value that is no number counts as one.
    if (latitude != 0.0 || longitude != 0.0)
        m_startupMapCoordinate = QZMapCoordinate::mapCoordinateWithLatitude(latitude, longitude, 0.0, true);
    // Zoom is read even when no coordinate was set.
    m_startupMapZoom = decodeDouble(coder, kStartupMapZoomKey);
}

// Steps 14 to 16 (the pass codes are secrets, read with them).
void Preferences::decodeSyncAndDashboard(platform::KeyedUnarchiver& coder)
{
    m_syncPreferences = decodeOwned<TarvikDocumentSyncPreferences>(coder, "TarvikDocumentSyncPreferences",
                                                                   kSyncPreferencesKey);
    // Without a stored sync object, one is built from the legacy per-service dictionaries plus two
    // authorisations held by the athlete preferences, which decodeSubObjects has already set; the
    // last two slots are left empty.
    if (!m_syncPreferences) {
        const auto legacy = [&](const QString& key) { return decodeDictionary(coder, QString(), key); };
        m_syncPreferences = std::make_shared<TarvikDocumentSyncPreferences>(TarvikDocumentSyncPreferences::defaultItemsWithInfo(
            legacy(kLegacyGarminConnectKey), legacy(kLegacySuuntoMovescountKey), legacy(kLegacyStravaKey),
            legacy(kLegacyRunKeeperKey), legacy(kLegacyMapMyFitnessKey),
            m_athletePreferences->withingsAuthorizationInfo(), m_athletePreferences->fitbitAuthorizationInfo(),
            std::nullopt, std::nullopt));
    }
    // Runs on decoded and newly built objects alike.
    m_syncPreferences->upgradeMissingItems();

    // Falls back to a default-constructed object; the legacy track key is used only for the
    // variable configuration, not here.
    m_recorderTrackPreferences = decodeOwned<TarvikDocumentTrackPreferences>(coder, "TarvikDocumentTrackPreferences",
                                                                             kRecorderTrackPreferencesKey);
    if (!m_recorderTrackPreferences)
        m_recorderTrackPreferences = std::make_shared<TarvikDocumentTrackPreferences>();
    m_dashboardPreferences = decodeOwned<TarvikDocumentDashboardPreferences>(
        coder, "TarvikDocumentDashboardPreferences", kDashboardPreferencesKey);
    // Without a stored dashboard object, a new one takes the deselected type ids and info keys
    // from the legacy top-level keys.
    if (!m_dashboardPreferences) {
        m_dashboardPreferences = TarvikDocumentDashboardPreferences::make();
        m_dashboardPreferences->setDeselectedActivityTypeIds(
            decodeStringSet(coder, kLegacyDashboardDeselectedActivityTypeIdsKey));
        m_dashboardPreferences->setInfoKeys(decodeStrings(coder, kLegacyDashboardInfoKeysKey));
    }
    m_equipmentPreferences = decodeOwned<TarvikDocumentEquipmentPreferences>(
        coder, "TarvikDocumentEquipmentPreferences", kEquipmentPreferencesKey);
    if (!m_equipmentPreferences)
        m_equipmentPreferences = TarvikDocumentEquipmentPreferences::make();

    m_activityCollectionDisplayMode = int(decodeInteger(coder, kActivityCollectionDisplayModeKey));
    m_equipmentCollectionDisplayMode = int(decodeInteger(coder, kEquipmentCollectionDisplayModeKey));
    // Equipment sidebar and chart default to shown.
    m_showEquipmentSidebar = decodeBool(coder, kShowEquipmentSidebarKey, true);
    m_showEquipmentChart = decodeBool(coder, kShowEquipmentChartKey, true);
}

// Secrets that older versions kept in the archive move into the secret store (the next
// save leaves them out); the others come from the store under the document's id.
void Preferences::decodeSecrets(platform::KeyedUnarchiver& coder)
{
    // The same key string names the entry in both the archive and the store; the returned optional
    // is still empty when neither holds it.
    const auto secretDictionary = [&](const QString& key, const QString& valueClass) {
        std::optional<CodedDictionary> value = decodeDictionary(coder, valueClass, key);
        if (value)
            m_secrets->setDictionary(key, value);
        else
            value = m_secrets->dictionary(key);
        return value;
    };
    m_twitterAuthorizationInfo = secretDictionary(kTwitterAuthorizationInfoKey, QString());
    m_facebookAuthorizationInfo = secretDictionary(kFacebookAuthorizationInfoKey, QString());
    // Passcode dictionaries are read with string values.
    m_issuedNetworkSyncPasscodes = passcodesOf(secretDictionary(kIssuedPasscodesKey, platform::ArchiveClass::String));
    m_receivedNetworkSyncPasscodes =
        passcodesOf(secretDictionary(kReceivedPasscodesKey, platform::ArchiveClass::String));
    // Relies on m_syncPreferences being non-null, which the fallback in decodeSyncAndDashboard
    // ensures.
    m_syncPreferences->attachSecrets(m_secrets);
}

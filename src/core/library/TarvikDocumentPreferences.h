/*
 * Declares the settings object that each document carries, plus the string keys used inside its
 * last-new-object dictionary. Nearly every setting is a private field with an inline getter and a
 * setter that hands the value to setAndNotify with a string naming the property. Sub-settings such
 * as charts, summary and sync are separate reference-counted objects that are reached through
 * getters. Archiving runs through encodeWithCoder and the static decode. Decode builds on a
 * private tag constructor and a set of decode steps split by area. Pass codes and authorizations
 * pass through helpers that take the target field by reference together with a key.
 */
#pragma once

#include "src/core/library/DocumentIdSource.h"
#include "src/core/library/DocumentSecrets.h"
#include "src/core/library/TarvikDocumentAthletePreferences.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/library/TarvikDocumentDashboardPreferences.h"
#include "src/core/library/TarvikDocumentEquipmentPreferences.h"
#include "src/core/library/TarvikDocumentPublishingPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/library/TarvikDocumentSyncPreferences.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"

#include "framework/map/QZMapCoordinate.h"

// Keys of lastNewObjectInfo.
inline const QString kTarvikDocumentPreferencesLastNewActivityTypeIdKey =
    QStringLiteral("kTarvikDocumentPreferencesLastNewActivityTypeIdKey");
// Each key's stored string spells out the constant's own name. It is the string, not the C++
// identifier, that ends up inside the lastNewObjectInfo dictionary, so changing a string makes
// values saved under the old string unreachable through the new key.
inline const QString kTarvikDocumentPreferencesLastNewRegionCountryCodeKey =
    QStringLiteral("kTarvikDocumentPreferencesLastNewRegionCountryCodeKey");
inline const QString kTarvikDocumentPreferencesLastNewRegionDivisionKey =
    QStringLiteral("kTarvikDocumentPreferencesLastNewRegionDivisionKey");
inline const QString kTarvikDocumentPreferencesLastNewRegionCityKey =
    QStringLiteral("kTarvikDocumentPreferencesLastNewRegionCityKey");
inline const QString kTarvikDocumentPreferencesLastNewLocationKey =
    QStringLiteral("kTarvikDocumentPreferencesLastNewLocationKey");
inline const QString kTarvikDocumentPreferencesLastNewRouteKey =
    QStringLiteral("kTarvikDocumentPreferencesLastNewRouteKey");

// The settings that travel with one document: its identity, its sub-settings (charts,
// summary, athlete view, sync sources, configurations, publishing, recorder track,
// dashboard, equipment window), the window, list, calendar and map settings, recent
// search filters, the last values of the new-object sheets, split layouts and the
// phone-pairing pass codes. Authorisations and pass codes are secrets: they live in the
// secret store under the document's id and never in the archive. Not undoable; archived
// on every save. Main thread only.
class TarvikDocumentPreferences : public platform::Object, public platform::Coding, public DocumentIdSource {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentPreferences>;
    using PasscodeTable = QMap<QString, QString>;

    // A new document's settings under a fresh id.
    TarvikDocumentPreferences();

    // ---- identity ----
    std::optional<QString> documentID() const override { return m_documentID; }

    // ---- owned settings ----
    const platform::Ref<TarvikDocumentChartPreferences>& chartPreferences() const { return m_chartPreferences; }
    // These getters return the stored Ref by const reference, so callers reach and change the
    // sub-object itself. Of the sub-settings, only the recorder track settings can be swapped for
    // another object, through setRecorderTrackPreferences.
    const platform::Ref<TarvikDocumentSummaryPreferences>& summaryPreferences() const { return m_summaryPreferences; }
    const TarvikDocumentAthletePreferences::Ref& athletePreferences() const { return m_athletePreferences; }
    const TarvikDocumentSyncPreferences::Ref& syncPreferences() const { return m_syncPreferences; }
    const TarvikDocumentVariableConfiguration::Ref& variableConfiguration() const { return m_variableConfiguration; }
    const TarvikDocumentPublishingPreferences::Ref& publishingPreferences() const { return m_publishingPreferences; }
    const platform::Ref<TarvikDocumentDashboardPreferences>& dashboardPreferences() const { return m_dashboardPreferences; }
    const platform::Ref<TarvikDocumentEquipmentPreferences>& equipmentPreferences() const { return m_equipmentPreferences; }
    const TarvikDocumentTrackPreferences::Ref& recorderTrackPreferences() const { return m_recorderTrackPreferences; }
    void setRecorderTrackPreferences(TarvikDocumentTrackPreferences::Ref preferences)
    {
        // The Ref is taken by value and moved on to setAndNotify. As with the other setters, the
        // string names the getter.
        setAndNotify(m_recorderTrackPreferences, std::move(preferences), QStringLiteral("recorderTrackPreferences"));
    }

    // ---- main window ----
    bool dashboardVisible() const { return m_dashboardVisible; }
    // The third argument of setAndNotify spells the getter's name. Every inline setter here that
    // calls setAndNotify follows this pattern, so renaming a getter means renaming its string too.
    void setDashboardVisible(bool value) { setAndNotify(m_dashboardVisible, value, QStringLiteral("dashboardVisible")); }
    // 0 tile grid, 1 outline list, 2 calendar, 3 segment outline.
    int displayMode() const { return m_displayMode; }
    // The value is passed on unchecked, so a number outside 0 to 3 is stored as given.
    void setDisplayMode(int value) { setAndNotify(m_displayMode, value, QStringLiteral("displayMode")); }
    bool showSidebar() const { return m_showSidebar; }
    void setShowSidebar(bool value) { setAndNotify(m_showSidebar, value, QStringLiteral("showSidebar")); }
    bool showActivities() const { return m_showActivities; }
    void setShowActivities(bool value) { setAndNotify(m_showActivities, value, QStringLiteral("showActivities")); }
    bool showTrack() const { return m_showTrack; }
    void setShowTrack(bool value) { setAndNotify(m_showTrack, value, QStringLiteral("showTrack")); }
    bool showChart() const { return m_showChart; }
    void setShowChart(bool value) { setAndNotify(m_showChart, value, QStringLiteral("showChart")); }
    // -1: no size yet.
    qint64 lastTrackSize() const { return m_lastTrackSize; }
    void setLastTrackSize(qint64 value) { setAndNotify(m_lastTrackSize, value, QStringLiteral("lastTrackSize")); }
    // Uses the same -1 "no size yet" starting value as lastTrackSize.
    qint64 lastChartSize() const { return m_lastChartSize; }
    void setLastChartSize(qint64 value) { setAndNotify(m_lastChartSize, value, QStringLiteral("lastChartSize")); }
    bool showAthleteInfo() const { return m_showAthleteInfo; }
    void setShowAthleteInfo(bool value) { setAndNotify(m_showAthleteInfo, value, QStringLiteral("showAthleteInfo")); }
    // Changed in place by the groups sidebars.
    QStringList& collapsedActivityGroups() { return m_collapsedActivityGroups; }
    const QStringList& collapsedActivityGroups() const { return m_collapsedActivityGroups; }
    // Same as the activity groups: edits through this reference skip setAndNotify.
    QStringList& collapsedEquipmentGroups() { return m_collapsedEquipmentGroups; }
    const QStringList& collapsedEquipmentGroups() const { return m_collapsedEquipmentGroups; }

    // ---- activity tile grid and outlines ----
    const std::optional<QString>& activityCollectionGroupByKey() const { return m_activityCollectionGroupByKey; }
    void setActivityCollectionGroupByKey(const std::optional<QString>& key)
    {
        setAndNotify(m_activityCollectionGroupByKey, key, QStringLiteral("activityCollectionGroupByKey"));
    }
    bool activityCollectionGroupByAscending() const { return m_activityCollectionGroupByAscending; }
    void setActivityCollectionGroupByAscending(bool value)
    {
        setAndNotify(m_activityCollectionGroupByAscending, value, QStringLiteral("activityCollectionGroupByAscending"));
    }
    // Unlike the group-by key, the sort key is a plain QString and cannot be absent. It starts as
    // "date", sorted descending.
    const QString& activityCollectionSortKey() const { return m_activityCollectionSortKey; }
    void setActivityCollectionSortKey(const QString& key)
    {
        setAndNotify(m_activityCollectionSortKey, key, QStringLiteral("activityCollectionSortKey"));
    }
    bool activityCollectionSortAscending() const { return m_activityCollectionSortAscending; }
    void setActivityCollectionSortAscending(bool value)
    {
        setAndNotify(m_activityCollectionSortAscending, value, QStringLiteral("activityCollectionSortAscending"));
    }
    // Column setups are opaque arrays of the outline views.
    const platform::CodedValue& outlineColumnSetup() const { return m_outlineColumnSetup; }
    void setOutlineColumnSetup(const platform::CodedValue& setup)
    {
        setAndNotify(m_outlineColumnSetup, setup, QStringLiteral("outlineColumnSetup"));
    }
    // The outline sort key starts as "date", descending. The segment outline key has no
    // initialiser, so it starts as nullopt.
    const std::optional<QString>& outlineSortDescriptorKey() const { return m_outlineSortDescriptorKey; }
    void setOutlineSortDescriptorKey(const std::optional<QString>& key)
    {
        setAndNotify(m_outlineSortDescriptorKey, key, QStringLiteral("outlineSortDescriptorKey"));
    }
    bool outlineSortDescriptorAscending() const { return m_outlineSortDescriptorAscending; }
    void setOutlineSortDescriptorAscending(bool value)
    {
        setAndNotify(m_outlineSortDescriptorAscending, value, QStringLiteral("outlineSortDescriptorAscending"));
    }
    const platform::CodedValue& segmentOutlineColumnSetup() const { return m_segmentOutlineColumnSetup; }
    void setSegmentOutlineColumnSetup(const platform::CodedValue& setup)
    {
        setAndNotify(m_segmentOutlineColumnSetup, setup, QStringLiteral("segmentOutlineColumnSetup"));
    }
    const std::optional<QString>& segmentOutlineSortDescriptorKey() const { return m_segmentOutlineSortDescriptorKey; }
    void setSegmentOutlineSortDescriptorKey(const std::optional<QString>& key)
    {
        setAndNotify(m_segmentOutlineSortDescriptorKey, key, QStringLiteral("segmentOutlineSortDescriptorKey"));
    }
    bool segmentOutlineSortDescriptorAscending() const { return m_segmentOutlineSortDescriptorAscending; }
    void setSegmentOutlineSortDescriptorAscending(bool value)
    {
        setAndNotify(m_segmentOutlineSortDescriptorAscending, value,
                     QStringLiteral("segmentOutlineSortDescriptorAscending"));
    }
    const platform::CodedValue& trackPointEditorColumnSetup() const { return m_trackPointEditorColumnSetup; }
    void setTrackPointEditorColumnSetup(const platform::CodedValue& setup)
    {
        setAndNotify(m_trackPointEditorColumnSetup, setup, QStringLiteral("trackPointEditorColumnSetup"));
    }

    // ---- equipment window ----
    int equipmentDisplay() const { return m_equipmentDisplay; }
    // equipmentDisplay and equipmentCollectionDisplayMode are separate ints with no range stated
    // here. Both start at 0.
    void setEquipmentDisplay(int value) { setAndNotify(m_equipmentDisplay, value, QStringLiteral("equipmentDisplay")); }
    // Equipment defaults run opposite to the activity ones: grouped by "localizedActivityType" and
    // sorted by "name", both ascending.
    const std::optional<QString>& equipmentCollectionGroupByKey() const { return m_equipmentCollectionGroupByKey; }
    void setEquipmentCollectionGroupByKey(const std::optional<QString>& key)
    {
        setAndNotify(m_equipmentCollectionGroupByKey, key, QStringLiteral("equipmentCollectionGroupByKey"));
    }
    bool equipmentCollectionGroupByAscending() const { return m_equipmentCollectionGroupByAscending; }
    void setEquipmentCollectionGroupByAscending(bool value)
    {
        setAndNotify(m_equipmentCollectionGroupByAscending, value, QStringLiteral("equipmentCollectionGroupByAscending"));
    }
    const QString& equipmentCollectionSortKey() const { return m_equipmentCollectionSortKey; }
    void setEquipmentCollectionSortKey(const QString& key)
    {
        setAndNotify(m_equipmentCollectionSortKey, key, QStringLiteral("equipmentCollectionSortKey"));
    }
    bool equipmentCollectionSortAscending() const { return m_equipmentCollectionSortAscending; }
    void setEquipmentCollectionSortAscending(bool value)
    {
        setAndNotify(m_equipmentCollectionSortAscending, value, QStringLiteral("equipmentCollectionSortAscending"));
    }
    const platform::CodedValue& equipmentOutlineColumnSetup() const { return m_equipmentOutlineColumnSetup; }
    void setEquipmentOutlineColumnSetup(const platform::CodedValue& setup)
    {
        setAndNotify(m_equipmentOutlineColumnSetup, setup, QStringLiteral("equipmentOutlineColumnSetup"));
    }
    const std::optional<QString>& equipmentOutlineSortDescriptorKey() const { return m_equipmentOutlineSortDescriptorKey; }
    void setEquipmentOutlineSortDescriptorKey(const std::optional<QString>& key)
    {
        setAndNotify(m_equipmentOutlineSortDescriptorKey, key, QStringLiteral("equipmentOutlineSortDescriptorKey"));
    }
    bool equipmentOutlineSortDescriptorAscending() const { return m_equipmentOutlineSortDescriptorAscending; }
    void setEquipmentOutlineSortDescriptorAscending(bool value)
    {
        setAndNotify(m_equipmentOutlineSortDescriptorAscending, value,
                     QStringLiteral("equipmentOutlineSortDescriptorAscending"));
    }
    // This field is separate from displayMode. Each starts at 0, and each is changed only through
    // its own setter.
    int activityCollectionDisplayMode() const { return m_activityCollectionDisplayMode; }
    void setActivityCollectionDisplayMode(int value)
    {
        setAndNotify(m_activityCollectionDisplayMode, value, QStringLiteral("activityCollectionDisplayMode"));
    }
    int equipmentCollectionDisplayMode() const { return m_equipmentCollectionDisplayMode; }
    void setEquipmentCollectionDisplayMode(int value)
    {
        setAndNotify(m_equipmentCollectionDisplayMode, value, QStringLiteral("equipmentCollectionDisplayMode"));
    }
    bool showEquipmentSidebar() const { return m_showEquipmentSidebar; }
    void setShowEquipmentSidebar(bool value)
    {
        setAndNotify(m_showEquipmentSidebar, value, QStringLiteral("showEquipmentSidebar"));
    }
    bool showEquipmentChart() const { return m_showEquipmentChart; }
    void setShowEquipmentChart(bool value) { setAndNotify(m_showEquipmentChart, value, QStringLiteral("showEquipmentChart")); }

    // ---- grouping keys ----
    // No key (no grouping) and the keys the tile grids can group by.
    static bool isValidActivityGroupingKey(const std::optional<QString>& key);
    static bool isValidEquipmentGroupingKey(const std::optional<QString>& key);

    // ---- sharing (secrets) ----
    const std::optional<CodedDictionary>& twitterAuthorizationInfo() const { return m_twitterAuthorizationInfo; }
    void setTwitterAuthorizationInfo(const std::optional<CodedDictionary>& info);
    const std::optional<CodedDictionary>& facebookAuthorizationInfo() const { return m_facebookAuthorizationInfo; }
    void setFacebookAuthorizationInfo(const std::optional<CodedDictionary>& info);
    // Both publish switches start false.
    bool publishLocationInfoOnTwitter() const { return m_publishLocationInfoOnTwitter; }
    void setPublishLocationInfoOnTwitter(bool value)
    {
        setAndNotify(m_publishLocationInfoOnTwitter, value, QStringLiteral("publishLocationInfoOnTwitter"));
    }
    bool publishChartOnFacebook() const { return m_publishChartOnFacebook; }
    void setPublishChartOnFacebook(bool value)
    {
        setAndNotify(m_publishChartOnFacebook, value, QStringLiteral("publishChartOnFacebook"));
    }

    // ---- status line, sheets, calendar, athlete details ----
    // 0 to 2.
    int statusMessageVerbosity() const { return m_statusMessageVerbosity; }
    // Starts at 1, the middle of the 0 to 2 range. The setter does not clamp.
    void setStatusMessageVerbosity(int value)
    {
        setAndNotify(m_statusMessageVerbosity, value, QStringLiteral("statusMessageVerbosity"));
    }
    // The last new activity's values under the kTarvikDocumentPreferencesLastNew… keys.
    const std::optional<CodedDictionary>& lastNewObjectInfo() const { return m_lastNewObjectInfo; }
    // The whole dictionary is replaced at once. To change one entry, a caller copies the current
    // dictionary, edits it under one of the kTarvikDocumentPreferencesLastNew… keys, and sets the
    // copy back.
    void setLastNewObjectInfo(const std::optional<CodedDictionary>& info)
    {
        setAndNotify(m_lastNewObjectInfo, info, QStringLiteral("lastNewObjectInfo"));
    }
    // calendarDisplayMode starts at 0 and calendarOrderedDescending starts true.
    int calendarDisplayMode() const { return m_calendarDisplayMode; }
    void setCalendarDisplayMode(int value) { setAndNotify(m_calendarDisplayMode, value, QStringLiteral("calendarDisplayMode")); }
    bool calendarOrderedDescending() const { return m_calendarOrderedDescending; }
    void setCalendarOrderedDescending(bool value)
    {
        setAndNotify(m_calendarOrderedDescending, value, QStringLiteral("calendarOrderedDescending"));
    }
    // autoHideActivitySummary starts true and displayTableInAthleteDetails starts false.
    bool autoHideActivitySummary() const { return m_autoHideActivitySummary; }
    void setAutoHideActivitySummary(bool value)
    {
        setAndNotify(m_autoHideActivitySummary, value, QStringLiteral("autoHideActivitySummary"));
    }
    bool displayTableInAthleteDetails() const { return m_displayTableInAthleteDetails; }
    void setDisplayTableInAthleteDetails(bool value)
    {
        setAndNotify(m_displayTableInAthleteDetails, value, QStringLiteral("displayTableInAthleteDetails"));
    }

    // ---- recent search filters ----
    // Newest first.
    QStringList recentSearchFilters() const;
    // Oldest first, as stored.
    void setRecentSearchFilters(const std::optional<QStringList>& filters);
    // The getter returns a new list by value in the reverse of the stored order. For example, with
    // stored ["a", "b", "c"] the getter gives ["c", "b", "a"], so position 0 from the getter is
    // the stored last entry. Positions read from one order must not be used against the other.
    void addSearchFilter(const QString& filter);
    // Takes a list, so several filters can be removed in one call.
    void removeSearchFilters(const QStringList& filters);
    void clearSearchFilters();

    // ---- split layouts (opaque dictionaries of the windows) ----
    platform::CodedValue splitLayoutForKey(const QString& key) const;
    // All windows' layouts share the single optional dictionary m_splitLayouts, keyed by the key
    // passed here. splitLayoutForKey returns a CodedValue by value, not a reference into that
    // dictionary.
    void saveSplitLayout(const platform::CodedValue& layout, const QString& key);

    // ---- map ----
    // Not observable: the map reads it once when the document opens.
    const std::shared_ptr<QZMapCoordinate>& startupMapCoordinate() const { return m_startupMapCoordinate; }
    void setStartupMapCoordinate(std::shared_ptr<QZMapCoordinate> coordinate)
    {
        // A plain assignment with no setAndNotify. The shared_ptr is moved in, so the coordinate
        // object is shared with any other holder. nullptr, the starting value, means no coordinate
        // is stored.
        m_startupMapCoordinate = std::move(coordinate);
    }
    double startupMapZoom() const { return m_startupMapZoom; }
    // Unlike the coordinate, the zoom goes through setAndNotify. It starts at 0.0.
    void setStartupMapZoom(double value) { setAndNotify(m_startupMapZoom, value, QStringLiteral("startupMapZoom")); }

    // ---- phone pairing (secrets) ----
    // Peer document id to pass code.
    const std::optional<PasscodeTable>& issuedNetworkSyncPasscodes() const { return m_issuedNetworkSyncPasscodes; }
    // Both tables start as nullopt, meaning no table yet, which is distinct from an engaged but
    // empty map. Because a QMap holds one value per key, each peer id maps to a single pass code.
    const std::optional<PasscodeTable>& receivedNetworkSyncPasscodes() const { return m_receivedNetworkSyncPasscodes; }
    // A later code for the same peer replaces the earlier one; an empty peer id or pass
    // code changes nothing.
    void addIssuedNetworkSyncPasscode(const QString& passcode, const QString& documentId);
    void addReceivedNetworkSyncPasscode(const QString& passcode, const QString& documentId);
    // Static, and it returns a whole table built from an optional one, so it produces its result
    // without touching either member. It yields a plain table even when given nullopt.
    static PasscodeTable addNetworkSyncPasscode(const QString& passcode, const QString& documentId,
                                                const std::optional<PasscodeTable>& table);
    // Only the issued table has a clear method. Received codes can be added but not cleared
    // through this interface.
    void clearIssuedNetworkSyncPasscodes();

    // ---- state ----
    // Set while the track data editor is open; not stored.
    bool editingTrackData() const { return m_editingTrackData; }
    void setEditingTrackData(bool value) { setAndNotify(m_editingTrackData, value, QStringLiteral("editingTrackData")); }
    // Always YES: the "preferences" part is written on every save.
    bool isDirty() const { return true; }
    // The argument is discarded, so no caller can turn the dirty flag off.
    void setIsDirty(bool) {}

    // Archive class "TarvikDocumentPreferences", plain keyed coding. The secrets of an
    // archive are moved into the secret store and loaded from there.
    static void registerCoding();
    // Static and returns a Ref, so it creates the object itself rather than filling in an existing
    // one.
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    struct Decoding {};
    // The tag keeps this constructor apart from the public one. It runs nothing beyond the
    // in-class initialisers, so m_documentID stays empty, and the sub-settings refs and m_secrets
    // keep their default-constructed state until a decode step sets them.
    explicit TarvikDocumentPreferences(Decoding) {}

    // Decoding is split into steps by area: sub-objects, window settings, grouping, sheets and
    // map, sync and dashboard, and secrets. Each step writes into this object from the same coder.
    void decodeSubObjects(platform::KeyedUnarchiver& coder);
    void decodeWindowSettings(platform::KeyedUnarchiver& coder);
    void decodeGrouping(platform::KeyedUnarchiver& coder);
    void decodeSheetsAndMap(platform::KeyedUnarchiver& coder);
    void decodeSyncAndDashboard(platform::KeyedUnarchiver& coder);
    // Reads the secret fields. Per the class comment, these come through the secret store rather
    // than staying in the archive.
    void decodeSecrets(platform::KeyedUnarchiver& coder);
    // These two convert a pass-code table to and from its coded dictionary form. The optional
    // wrapper is kept on both sides.
    static std::optional<CodedDictionary> codedPasscodes(const std::optional<PasscodeTable>& table);
    static std::optional<PasscodeTable> passcodesOf(const std::optional<CodedDictionary>& coded);
    // Takes the target field by reference plus a key, so one routine serves both the issued and
    // the received table.
    void setPasscodes(std::optional<PasscodeTable>& table, const QString& key, const std::optional<PasscodeTable>& value);
    // Same shape as setPasscodes, for the optional dictionary fields such as the two
    // authorizations.
    void setSecretDictionary(std::optional<CodedDictionary>& field, const QString& key,
                             const std::optional<CodedDictionary>& value);

    // Stored as a plain QString, while documentID() wraps it in std::optional. That getter
    // therefore always returns an engaged optional, even when the string is empty, as it is after
    // the tag constructor.
    QString m_documentID;
    // Handle to the secret store, held by shared_ptr so it can be shared with other holders.
    std::shared_ptr<DocumentSecrets> m_secrets;

    platform::Ref<TarvikDocumentChartPreferences> m_chartPreferences;
    platform::Ref<TarvikDocumentSummaryPreferences> m_summaryPreferences;
    TarvikDocumentAthletePreferences::Ref m_athletePreferences;
    TarvikDocumentVariableConfiguration::Ref m_variableConfiguration;
    TarvikDocumentPublishingPreferences::Ref m_publishingPreferences;
    TarvikDocumentSyncPreferences::Ref m_syncPreferences;
    TarvikDocumentTrackPreferences::Ref m_recorderTrackPreferences;
    platform::Ref<TarvikDocumentDashboardPreferences> m_dashboardPreferences;
    platform::Ref<TarvikDocumentEquipmentPreferences> m_equipmentPreferences;

    bool m_dashboardVisible = false;
    int m_displayMode = 0;
    bool m_showSidebar = true;
    bool m_showActivities = true;
    bool m_showTrack = true;
    bool m_showChart = true;
    // -1 marks "no size yet" for both split sizes. Any stored size replaces it.
    qint64 m_lastTrackSize = -1;
    qint64 m_lastChartSize = -1;
    bool m_showAthleteInfo = true;
    QStringList m_collapsedActivityGroups;
    QStringList m_collapsedEquipmentGroups;
    std::optional<QString> m_activityCollectionGroupByKey = QStringLiteral("dateGroup");
    bool m_activityCollectionGroupByAscending = false;
    QString m_activityCollectionSortKey = QStringLiteral("date");
    bool m_activityCollectionSortAscending = false;
    platform::CodedValue m_outlineColumnSetup;
    std::optional<QString> m_outlineSortDescriptorKey = QStringLiteral("date");
    bool m_outlineSortDescriptorAscending = false;
    platform::CodedValue m_segmentOutlineColumnSetup;
    // No initialiser, so a new document has no segment outline sort key.
    std::optional<QString> m_segmentOutlineSortDescriptorKey;
    bool m_segmentOutlineSortDescriptorAscending = false;
    platform::CodedValue m_trackPointEditorColumnSetup;
    int m_equipmentDisplay = 0;
    std::optional<QString> m_equipmentCollectionGroupByKey = QStringLiteral("localizedActivityType");
    bool m_equipmentCollectionGroupByAscending = true;
    QString m_equipmentCollectionSortKey = QStringLiteral("name");
    bool m_equipmentCollectionSortAscending = true;
    platform::CodedValue m_equipmentOutlineColumnSetup;
    std::optional<QString> m_equipmentOutlineSortDescriptorKey = QStringLiteral("name");
    bool m_equipmentOutlineSortDescriptorAscending = true;
    std::optional<CodedDictionary> m_twitterAuthorizationInfo;
    std::optional<CodedDictionary> m_facebookAuthorizationInfo;
    bool m_publishLocationInfoOnTwitter = false;
    bool m_publishChartOnFacebook = false;
    int m_statusMessageVerbosity = 1;
    std::optional<CodedDictionary> m_lastNewObjectInfo;
    int m_calendarDisplayMode = 0;
    bool m_calendarOrderedDescending = true;
    bool m_autoHideActivitySummary = true;
    // nullopt until first set. Once set, it holds filters oldest first.
    std::optional<QStringList> m_recentSearchFilters;
    bool m_displayTableInAthleteDetails = false;
    // One optional dictionary for all split layouts, keyed as in saveSplitLayout.
    std::optional<CodedDictionary> m_splitLayouts;
    std::shared_ptr<QZMapCoordinate> m_startupMapCoordinate;
    // Starting zoom of 0.0. The coordinate above starts as nullptr.
    double m_startupMapZoom = 0.0;
    std::optional<PasscodeTable> m_issuedNetworkSyncPasscodes;
    std::optional<PasscodeTable> m_receivedNetworkSyncPasscodes;
    int m_activityCollectionDisplayMode = 0;
    int m_equipmentCollectionDisplayMode = 0;
    bool m_showEquipmentSidebar = true;
    bool m_showEquipmentChart = true;
    // Starts false and is changed only through setEditingTrackData.
    bool m_editingTrackData = false;
};

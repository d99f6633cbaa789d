/*
 * Per-document preferences: one object that owns the chart, summary, athlete, publishing, sync,
 * track, dashboard and equipment preference sets and the window and list settings, each exposed
 * through the key table. Authorization info and network sync passcodes are kept both in fields and
 * in a secrets store tied to the document id, and every setter for them writes both. Recent search
 * filters are stored oldest first, with prefix collapsing and a cap. Split layouts are kept in a
 * dictionary made on first save.
 */
#include "src/core/library/TarvikDocumentPreferences.h"

#include <QUuid>

using Preferences = TarvikDocumentPreferences;

namespace {

// Uppercase UUID text without braces, in the usual 8-4-4-4-12 hex digit groups.
QString newDocumentID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Cap on stored recent filters; the oldest are dropped first.
constexpr qsizetype kMaximumSearchFilters = 10;

// Secret fields in the store.
const QString kTwitterField = QStringLiteral("twitterAuthorizationInfo");
// These field names serve both as change notification keys and as keys in the secrets store.
const QString kFacebookField = QStringLiteral("facebookAuthorizationInfo");
const QString kIssuedPasscodesField = QStringLiteral("issuedNetworkSyncPasscodes");
const QString kReceivedPasscodesField = QStringLiteral("receivedNetworkSyncPasscodes");

} // namespace

const platform::KeyTable& Preferences::staticKeyTable()
{
    using P = Preferences;
    // Built once and chained onto the base object table. Sub-preference sets, recent search
    // filters and both passcode tables are read-only here, so they change only through their own
    // methods, which also update the secrets store or apply the filter rules.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<P>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("documentID"), &P::documentID)
            .readOnly(QStringLiteral("chartPreferences"), &P::chartPreferences)
            .readOnly(QStringLiteral("summaryPreferences"), &P::summaryPreferences)
            .readOnly(QStringLiteral("athletePreferences"), &P::athletePreferences)
            .readOnly(QStringLiteral("syncPreferences"), &P::syncPreferences)
            .readOnly(QStringLiteral("variableConfiguration"), &P::variableConfiguration)
            .readOnly(QStringLiteral("publishingPreferences"), &P::publishingPreferences)
            .readOnly(QStringLiteral("dashboardPreferences"), &P::dashboardPreferences)
            .readOnly(QStringLiteral("equipmentPreferences"), &P::equipmentPreferences)
            .property(QStringLiteral("recorderTrackPreferences"), &P::recorderTrackPreferences,
                      &P::setRecorderTrackPreferences)
            .property(QStringLiteral("dashboardVisible"), &P::dashboardVisible, &P::setDashboardVisible)
            .property(QStringLiteral("displayMode"), &P::displayMode, &P::setDisplayMode)
            .property(QStringLiteral("showSidebar"), &P::showSidebar, &P::setShowSidebar)
            .property(QStringLiteral("showActivities"), &P::showActivities, &P::setShowActivities)
            .property(QStringLiteral("showTrack"), &P::showTrack, &P::setShowTrack)
            .property(QStringLiteral("showChart"), &P::showChart, &P::setShowChart)
            .property(QStringLiteral("lastTrackSize"), &P::lastTrackSize, &P::setLastTrackSize)
            .property(QStringLiteral("lastChartSize"), &P::lastChartSize, &P::setLastChartSize)
            .property(QStringLiteral("showAthleteInfo"), &P::showAthleteInfo, &P::setShowAthleteInfo)
            .property(QStringLiteral("activityCollectionGroupByKey"), &P::activityCollectionGroupByKey,
                      &P::setActivityCollectionGroupByKey)
            .property(QStringLiteral("activityCollectionGroupByAscending"), &P::activityCollectionGroupByAscending,
                      &P::setActivityCollectionGroupByAscending)
            .property(QStringLiteral("activityCollectionSortKey"), &P::activityCollectionSortKey,
                      &P::setActivityCollectionSortKey)
            .property(QStringLiteral("activityCollectionSortAscending"), &P::activityCollectionSortAscending,
                      &P::setActivityCollectionSortAscending)
            .property(QStringLiteral("outlineColumnSetup"), &P::outlineColumnSetup, &P::setOutlineColumnSetup)
            .property(QStringLiteral("outlineSortDescriptorKey"), &P::outlineSortDescriptorKey,
                      &P::setOutlineSortDescriptorKey)
            .property(QStringLiteral("outlineSortDescriptorAscending"), &P::outlineSortDescriptorAscending,
                      &P::setOutlineSortDescriptorAscending)
            .property(QStringLiteral("segmentOutlineColumnSetup"), &P::segmentOutlineColumnSetup,
                      &P::setSegmentOutlineColumnSetup)
            .property(QStringLiteral("segmentOutlineSortDescriptorKey"), &P::segmentOutlineSortDescriptorKey,
                      &P::setSegmentOutlineSortDescriptorKey)
            .property(QStringLiteral("segmentOutlineSortDescriptorAscending"),
                      &P::segmentOutlineSortDescriptorAscending, &P::setSegmentOutlineSortDescriptorAscending)
            .property(QStringLiteral("trackPointEditorColumnSetup"), &P::trackPointEditorColumnSetup,
                      &P::setTrackPointEditorColumnSetup)
            .property(QStringLiteral("equipmentDisplay"), &P::equipmentDisplay, &P::setEquipmentDisplay)
            .property(QStringLiteral("equipmentCollectionGroupByKey"), &P::equipmentCollectionGroupByKey,
                      &P::setEquipmentCollectionGroupByKey)
            .property(QStringLiteral("equipmentCollectionGroupByAscending"), &P::equipmentCollectionGroupByAscending,
                      &P::setEquipmentCollectionGroupByAscending)
            .property(QStringLiteral("equipmentCollectionSortKey"), &P::equipmentCollectionSortKey,
                      &P::setEquipmentCollectionSortKey)
            .property(QStringLiteral("equipmentCollectionSortAscending"), &P::equipmentCollectionSortAscending,
                      &P::setEquipmentCollectionSortAscending)
            .property(QStringLiteral("equipmentOutlineColumnSetup"), &P::equipmentOutlineColumnSetup,
                      &P::setEquipmentOutlineColumnSetup)
            .property(QStringLiteral("equipmentOutlineSortDescriptorKey"), &P::equipmentOutlineSortDescriptorKey,
                      &P::setEquipmentOutlineSortDescriptorKey)
            .property(QStringLiteral("equipmentOutlineSortDescriptorAscending"),
                      &P::equipmentOutlineSortDescriptorAscending, &P::setEquipmentOutlineSortDescriptorAscending)
            .property(QStringLiteral("twitterAuthorizationInfo"), &P::twitterAuthorizationInfo,
                      &P::setTwitterAuthorizationInfo)
            .property(QStringLiteral("facebookAuthorizationInfo"), &P::facebookAuthorizationInfo,
                      &P::setFacebookAuthorizationInfo)
            .property(QStringLiteral("publishLocationInfoOnTwitter"), &P::publishLocationInfoOnTwitter,
                      &P::setPublishLocationInfoOnTwitter)
            .property(QStringLiteral("publishChartOnFacebook"), &P::publishChartOnFacebook, &P::setPublishChartOnFacebook)
            .property(QStringLiteral("statusMessageVerbosity"), &P::statusMessageVerbosity, &P::setStatusMessageVerbosity)
            .property(QStringLiteral("lastNewObjectInfo"), &P::lastNewObjectInfo, &P::setLastNewObjectInfo)
            .property(QStringLiteral("calendarDisplayMode"), &P::calendarDisplayMode, &P::setCalendarDisplayMode)
            .property(QStringLiteral("calendarOrderedDescending"), &P::calendarOrderedDescending,
                      &P::setCalendarOrderedDescending)
            .property(QStringLiteral("autoHideActivitySummary"), &P::autoHideActivitySummary,
                      &P::setAutoHideActivitySummary)
            .readOnly(QStringLiteral("recentSearchFilters"), &P::recentSearchFilters)
            .property(QStringLiteral("displayTableInAthleteDetails"), &P::displayTableInAthleteDetails,
                      &P::setDisplayTableInAthleteDetails)
            .property(QStringLiteral("startupMapZoom"), &P::startupMapZoom, &P::setStartupMapZoom)
            .readOnly(QStringLiteral("issuedNetworkSyncPasscodes"), &P::issuedNetworkSyncPasscodes)
            .readOnly(QStringLiteral("receivedNetworkSyncPasscodes"), &P::receivedNetworkSyncPasscodes)
            .property(QStringLiteral("activityCollectionDisplayMode"), &P::activityCollectionDisplayMode,
                      &P::setActivityCollectionDisplayMode)
            .property(QStringLiteral("equipmentCollectionDisplayMode"), &P::equipmentCollectionDisplayMode,
                      &P::setEquipmentCollectionDisplayMode)
            .property(QStringLiteral("showEquipmentSidebar"), &P::showEquipmentSidebar, &P::setShowEquipmentSidebar)
            .property(QStringLiteral("showEquipmentChart"), &P::showEquipmentChart, &P::setShowEquipmentChart)
            .property(QStringLiteral("editingTrackData"), &P::editingTrackData, &P::setEditingTrackData)
            .build();
    return table;
}

// m_secrets is built from m_documentID, so m_documentID must stay declared before it in the class:
// members initialize in declaration order, not list order. Summary, dashboard and equipment sets
// come from make so their default configurations are seeded; the others are plain instances.
Preferences::TarvikDocumentPreferences()
    : m_documentID(newDocumentID()),
      m_secrets(std::make_shared<DocumentSecrets>(m_documentID)),
      m_chartPreferences(std::make_shared<TarvikDocumentChartPreferences>()),
      m_summaryPreferences(TarvikDocumentSummaryPreferences::make()),
      m_athletePreferences(std::make_shared<TarvikDocumentAthletePreferences>()),
      m_variableConfiguration(std::make_shared<TarvikDocumentVariableConfiguration>()),
      m_publishingPreferences(std::make_shared<TarvikDocumentPublishingPreferences>()),
      m_syncPreferences(std::make_shared<TarvikDocumentSyncPreferences>()),
      m_recorderTrackPreferences(std::make_shared<TarvikDocumentTrackPreferences>()),
      m_dashboardPreferences(TarvikDocumentDashboardPreferences::make()),
      m_equipmentPreferences(TarvikDocumentEquipmentPreferences::make())
{
    // The sync preferences share this secrets object rather than getting their own.
    m_syncPreferences->attachSecrets(m_secrets);
}

// ---- grouping keys ----

bool Preferences::isValidActivityGroupingKey(const std::optional<QString>& key)
{
    static const QSet<QString> keys{QStringLiteral("regionInfoCountryCodeDivisionPath"), QStringLiteral("dateGroup"),
                                    QStringLiteral("durationGroup"), QStringLiteral("distanceGroup")};
    // nullopt means no grouping and always passes; "brand", for example, passes only the equipment
    // check below.
    return !key || keys.contains(*key);
}

bool Preferences::isValidEquipmentGroupingKey(const std::optional<QString>& key)
{
    static const QSet<QString> keys{QStringLiteral("localizedActivityType"), QStringLiteral("usageCountGroup"),
                                    QStringLiteral("brand"),                 QStringLiteral("kind"),
                                    QStringLiteral("durationGroup"),         QStringLiteral("distanceGroup")};
    // The two lists share only durationGroup and distanceGroup.
    return !key || keys.contains(*key);
}

// ---- secrets ----

void Preferences::setSecretDictionary(std::optional<CodedDictionary>& field, const QString& key,
                                      const std::optional<CodedDictionary>& value)
{
    // The field is set and notified first, then the secrets store gets the same value under the
    // same key, nullopt included.
    setAndNotify(field, value, key);
    m_secrets->setDictionary(key, value);
}

void Preferences::setTwitterAuthorizationInfo(const std::optional<CodedDictionary>& info)
{
    setSecretDictionary(m_twitterAuthorizationInfo, kTwitterField, info);
}

void Preferences::setFacebookAuthorizationInfo(const std::optional<CodedDictionary>& info)
{
    setSecretDictionary(m_facebookAuthorizationInfo, kFacebookField, info);
}

std::optional<CodedDictionary> Preferences::codedPasscodes(const std::optional<Preferences::PasscodeTable>& table)
{
    if (!table)
        return std::nullopt;
    CodedDictionary coded;
    // Each passcode is wrapped as a coded value; nullopt stays nullopt rather than becoming an
    // empty dictionary.
    for (auto entry = table->cbegin(); entry != table->cend(); ++entry)
        coded.insert(entry.key(), platform::CodedValue(entry.value()));
    return coded;
}

std::optional<Preferences::PasscodeTable> Preferences::passcodesOf(const std::optional<CodedDictionary>& coded)
{
    if (!coded)
        return std::nullopt;
    Preferences::PasscodeTable table;
    // Entries whose value is not a string are dropped without notice, so a table read back may be
    // smaller than the coded one.
    for (auto entry = coded->cbegin(); entry != coded->cend(); ++entry)
        if (entry.value().kind() == platform::CodedValue::Kind::String)
            table.insert(entry.key(), entry.value().toString());
    return table;
}

void Preferences::setPasscodes(std::optional<PasscodeTable>& table, const QString& key,
                               const std::optional<PasscodeTable>& value)
{
    setAndNotify(table, value, key);
    // The secrets store gets the coded form of the table, so clearing passes nullopt through.
    m_secrets->setDictionary(key, codedPasscodes(value));
}

Preferences::PasscodeTable Preferences::addNetworkSyncPasscode(const QString& passcode, const QString& documentId,
                                                               const std::optional<PasscodeTable>& table)
{
    // Works on a copy and leaves the stored table alone; a missing table starts empty.
    PasscodeTable result = table.value_or(PasscodeTable());
    result.insert(documentId, passcode);
    return result;
}

void Preferences::addIssuedNetworkSyncPasscode(const QString& passcode, const QString& documentId)
{
    // An empty passcode or document id is ignored, so no empty entry reaches the table or the
    // secrets store.
    if (passcode.isEmpty() || documentId.isEmpty())
        return;
    setPasscodes(m_issuedNetworkSyncPasscodes, kIssuedPasscodesField,
                 addNetworkSyncPasscode(passcode, documentId, m_issuedNetworkSyncPasscodes));
}

void Preferences::addReceivedNetworkSyncPasscode(const QString& passcode, const QString& documentId)
{
    if (passcode.isEmpty() || documentId.isEmpty())
        return;
    setPasscodes(m_receivedNetworkSyncPasscodes, kReceivedPasscodesField,
                 addNetworkSyncPasscode(passcode, documentId, m_receivedNetworkSyncPasscodes));
}

void Preferences::clearIssuedNetworkSyncPasscodes()
{
    // Sets nullopt, not an empty table, in both the field and the secrets store.
    setPasscodes(m_issuedNetworkSyncPasscodes, kIssuedPasscodesField, std::nullopt);
}

// ---- search filters ----

QStringList Preferences::recentSearchFilters() const
{
    // Stored oldest first; the reversed copy lists newest first, and no stored list gives an empty
    // one.
    QStringList newestFirst = m_recentSearchFilters.value_or(QStringList());
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

void Preferences::setRecentSearchFilters(const std::optional<QStringList>& filters)
{
    // Notifies under the key table's recentSearchFilters name, so observers of the read-only
    // property still see changes.
    setAndNotify(m_recentSearchFilters, filters, QStringLiteral("recentSearchFilters"));
}

void Preferences::addSearchFilter(const QString& filter)
{
    // Whitespace is trimmed first, so "  run " and "run" are one filter and blank input adds
    // nothing.
    const QString text = filter.trimmed();
    if (text.isEmpty())
        return;
    // Works on a copy so that a single setRecentSearchFilters call stores and notifies the final
    // list.
    QStringList filters = m_recentSearchFilters.value_or(QStringList());
    // Typing "r", "ru", "run" keeps only what was typed last.
    if (!filters.isEmpty() && text.startsWith(filters.last()))
        filters.removeLast();
    // Trace: with ["bike", "ru"], adding "run" drops "ru" as a prefix, removes any older "run",
    // then appends, giving ["bike", "run"]; adding "bike" again gives ["run", "bike"].
    filters.removeAll(text);
    filters.append(text);
    // Removes from the front, the oldest end: an eleventh filter pushes out the first of ten.
    while (filters.size() > kMaximumSearchFilters)
        filters.removeFirst();
    setRecentSearchFilters(filters);
}

void Preferences::removeSearchFilters(const QStringList& filters)
{
    // Each listed filter is removed wherever it occurs; names not stored are ignored.
    QStringList remaining = m_recentSearchFilters.value_or(QStringList());
    for (const QString& filter : filters)
        remaining.removeAll(filter);
    // An empty result is stored as nullopt, so having no filters has one stored form.
    setRecentSearchFilters(remaining.isEmpty() ? std::nullopt : std::optional(remaining));
}

void Preferences::clearSearchFilters()
{
    setRecentSearchFilters(std::nullopt);
}

// ---- split layouts ----

platform::CodedValue Preferences::splitLayoutForKey(const QString& key) const
{
    // Without any saved layouts the result is a default CodedValue.
    return m_splitLayouts ? m_splitLayouts->value(key) : platform::CodedValue();
}

void Preferences::saveSplitLayout(const platform::CodedValue& layout, const QString& key)
{
    // The dictionary is made on first save. Unlike the other setters, this sends no change
    // notification.
    if (!m_splitLayouts)
        m_splitLayouts = CodedDictionary();
    m_splitLayouts->insert(key, layout);
}

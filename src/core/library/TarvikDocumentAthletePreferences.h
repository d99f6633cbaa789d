/*
 * Declares the athlete-log settings object: a getter and a setter for each setting, a key table,
 * and the plain keyed coding entry points. Plain flags and indexes change through setAndNotify
 * under their key-table names. Object values are kept in LockedValue and are copied in and out
 * whole. The layout index is handed out by reference so it can be edited in place. The field
 * initialisers below are the starting point both for new sets and for sets built by decode.
 */
#pragma once

#include "src/core/library/LockedValue.h"
#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// View settings of the athlete log: the log table, the inspector, which groups of chart
// members the athlete charts show, the picture inspector's tab, the log filter and the
// saved chart layouts. Older archives also carry two service authorisations, which are
// read (for the document's sync sources) and never written again. Object fields are
// read and written whole.
class TarvikDocumentAthletePreferences : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentAthletePreferences>;

    TarvikDocumentAthletePreferences();

    std::optional<QString> tableSortDescriptorKey() const { return m_tableSortDescriptorKey.get(); }
    void setTableSortDescriptorKey(const std::optional<QString>& key);
    bool tableSortDescriptorAscending() const { return m_tableSortDescriptorAscending; }
    void setTableSortDescriptorAscending(bool value)
    {
        // The string passed to setAndNotify is the notification key and must match this setting's
        // key-table entry, or observers of that key miss the change.
        setAndNotify(m_tableSortDescriptorAscending, value, QStringLiteral("tableSortDescriptorAscending"));
    }
    // Opaque column layout of the log table.
    platform::CodedValue tableColumnSetup() const { return m_tableColumnSetup.get(); }
    void setTableColumnSetup(const platform::CodedValue& setup);
    bool showTable() const { return m_showTable; }
    void setShowTable(bool value) { setAndNotify(m_showTable, value, QStringLiteral("showTable")); }
    // -1: no size yet.
    qint64 lastTableSize() const { return m_lastTableSize; }
    void setLastTableSize(qint64 value) { setAndNotify(m_lastTableSize, value, QStringLiteral("lastTableSize")); }
    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool value) { setAndNotify(m_showInspector, value, QStringLiteral("showInspector")); }
    bool displayBasicChartMembers() const { return m_displayBasicChartMembers; }
    void setDisplayBasicChartMembers(bool value)
    {
        setAndNotify(m_displayBasicChartMembers, value, QStringLiteral("displayBasicChartMembers"));
    }
    bool displayFitnessChartMembers() const { return m_displayFitnessChartMembers; }
    void setDisplayFitnessChartMembers(bool value)
    {
        setAndNotify(m_displayFitnessChartMembers, value, QStringLiteral("displayFitnessChartMembers"));
    }
    bool displayTrainingChartMembers() const { return m_displayTrainingChartMembers; }
    void setDisplayTrainingChartMembers(bool value)
    {
        setAndNotify(m_displayTrainingChartMembers, value, QStringLiteral("displayTrainingChartMembers"));
    }
    bool displayBodyChartMembers() const { return m_displayBodyChartMembers; }
    void setDisplayBodyChartMembers(bool value)
    {
        setAndNotify(m_displayBodyChartMembers, value, QStringLiteral("displayBodyChartMembers"));
    }
    bool displayConstitutionChartMembers() const { return m_displayConstitutionChartMembers; }
    void setDisplayConstitutionChartMembers(bool value)
    {
        setAndNotify(m_displayConstitutionChartMembers, value, QStringLiteral("displayConstitutionChartMembers"));
    }
    bool displayInfoChartMembers() const { return m_displayInfoChartMembers; }
    void setDisplayInfoChartMembers(bool value)
    {
        setAndNotify(m_displayInfoChartMembers, value, QStringLiteral("displayInfoChartMembers"));
    }
    qint64 pictureInspectorTabIndex() const { return m_pictureInspectorTabIndex; }
    void setPictureInspectorTabIndex(qint64 value)
    {
        setAndNotify(m_pictureInspectorTabIndex, value, QStringLiteral("pictureInspectorTabIndex"));
    }
    // Index into the log filter list. Archives written before the updated flag existed are
    // renumbered when decoded.
    qint64 filterSelectionIndex() const { return m_filterSelectionIndex; }
    void setFilterSelectionIndex(qint64 value)
    {
        setAndNotify(m_filterSelectionIndex, value, QStringLiteral("filterSelectionIndex"));
    }
    // Saved chart layouts by layout id, changed in place by the chart manager (main thread).
    CodedDictionary& layoutIndex() { return m_layoutIndex; }
    const CodedDictionary& layoutIndex() const { return m_layoutIndex; }
    // Read from older archives only.
    std::optional<CodedDictionary> withingsAuthorizationInfo() const { return m_withingsAuthorizationInfo.get(); }
    void setWithingsAuthorizationInfo(const std::optional<CodedDictionary>& info);
    std::optional<CodedDictionary> fitbitAuthorizationInfo() const { return m_fitbitAuthorizationInfo.get(); }
    void setFitbitAuthorizationInfo(const std::optional<CodedDictionary>& info);

    // Archive class "TarvikDocumentAthletePreferences", plain keyed coding.
    static void registerCoding();
    // Builds a new set from an archive. It is reached through the function that registerCoding
    // registers.
    static Ref decode(platform::KeyedUnarchiver& coder);
    // Must equal the name registerCoding registers, or archives written by encodeWithCoder cannot
    // be matched to decode.
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentAthletePreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    // Only the two object settings and the authorisations are LockedValue-guarded. The plain
    // fields and m_layoutIndex are not.
    LockedValue<std::optional<QString>> m_tableSortDescriptorKey;
    bool m_tableSortDescriptorAscending = false;
    LockedValue<platform::CodedValue> m_tableColumnSetup;
    bool m_showTable = true;
    qint64 m_lastTableSize = -1;
    bool m_showInspector = true;
    bool m_displayBasicChartMembers = true;
    bool m_displayFitnessChartMembers = true;
    bool m_displayTrainingChartMembers = true;
    bool m_displayBodyChartMembers = false;
    bool m_displayConstitutionChartMembers = true;
    bool m_displayInfoChartMembers = false;
    qint64 m_pictureInspectorTabIndex = 0;
    // A new set starts at filter index 9. decode always overwrites it with the archived value,
    // shifted by nine for old archives.
    qint64 m_filterSelectionIndex = 9;
    // Not locked, unlike the other object fields; see layoutIndex().
    CodedDictionary m_layoutIndex;
    LockedValue<std::optional<CodedDictionary>> m_withingsAuthorizationInfo;
    LockedValue<std::optional<CodedDictionary>> m_fitbitAuthorizationInfo;
};

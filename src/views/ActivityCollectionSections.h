#pragma once

#include "platform/core/Calendar.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/core/SortDescriptor.h"
#include "platform/graphics/Color.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class Activity;
class TarvikData;

// How the activity tile grid groups its tiles into sections.
namespace ActivityCollectionGrouping {
inline const QString kRegionKey = QStringLiteral("regionInfoCountryCodeDivisionPath");
inline const QString kMonthKey = QStringLiteral("dateGroup");
inline const QString kDurationKey = QStringLiteral("durationGroup");
inline const QString kDistanceKey = QStringLiteral("distanceGroup");

// The stored group-by key when it is one of the four; a damaged or newer document's unknown
// key means no grouping (logged once per key) rather than stopping the grid.
std::optional<QString> validGroupByKey(const std::optional<QString>& storedKey);
// Group key first (missing regions last), the sort key, then "date" as tie-break; empty for none.
QList<platform::SortDescriptorRef> buildSortDescriptors(const std::optional<QString>& groupByKey, bool groupAscending,
                                                        const QString& sortKey, bool sortAscending);
// Whether a change of the activity's key path can move it into another section.
bool valueChangeRequiresFullUpdate(const std::optional<QString>& groupByKey, const QString& keyPath);
} // namespace ActivityCollectionGrouping

// The metrics of one section: its activities, status text and type-colour counts.
class ActivityCollectionSection {
public:
    const QList<platform::Ref<Activity>>& activities() const { return m_activities; }
    void addActivity(const platform::Ref<Activity>& activity);
    void collectMetricsWithData(const TarvikData& data);
    const QString& statusText() const { return m_statusText; }
    const QList<std::pair<platform::Color, double>>& colorInfo() const { return m_colorInfo; }
    double colorInfoSum() const { return m_colorInfoSum; }

private:
    QList<platform::Ref<Activity>> m_activities;
    QString m_statusText;
    QList<std::pair<platform::Color, double>> m_colorInfo;
    double m_colorInfoSum = 0.0;
};

// Sections of one layout pass over the sorted activities, in order of first appearance.
class ActivityCollectionSectionIndex {
public:
    explicit ActivityCollectionSectionIndex(std::optional<QString> groupByKey = std::nullopt);

    const std::optional<QString>& groupByKey() const { return m_groupByKey; }
    void reset();
    // The section index of the activity, or -1 without grouping.
    qsizetype makeSectionIndexEntryForActivity(const platform::Ref<Activity>& activity);
    void collectSectionMetrics(const TarvikData& data);
    // Recomputes the figures of the activity's section only.
    bool updateSectionForActivity(const Activity& activity, const TarvikData& data);
    QVariant sectionKeyForActivity(const Activity& activity) const;
    QString sectionTitleForSection(qsizetype index) const;
    const QList<ActivityCollectionSection>& sections() const { return m_sections; }

private:
    std::optional<QString> m_groupByKey;
    QList<QVariant> m_keys;
    QList<ActivityCollectionSection> m_sections;
    platform::Calendar m_calendar = platform::Calendar::current();
};

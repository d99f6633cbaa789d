/*
 * Sorts and groups activities into the sections of a collection display and gives each section its
 * title, status text and colour share. The grouping helpers check a stored group-by key, build the
 * sort descriptors that place the group key ahead of the chosen sort key, and tell whether a
 * change to a property can move an activity to another section. ActivityCollectionSectionIndex
 * assigns each activity, in the order it is fed, to a section keyed by the group key's value.
 * Sections collect their metrics on request, and a single section can be refreshed when its
 * activity's key still matches an existing one.
 */
#include "src/views/ActivityCollectionSections.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/TarvikCollectionSortDescriptor.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivityGroupType.h"

#include <QDebug>
#include <QSet>

namespace ActivityCollectionGrouping {

std::optional<QString> validGroupByKey(const std::optional<QString>& storedKey)
{
    // No stored key, or an empty one, means no grouping; any value other than the four known keys
    // also falls back to no grouping.
    if (!storedKey || storedKey->isEmpty())
        return std::nullopt;
    if (*storedKey == kRegionKey || *storedKey == kMonthKey || *storedKey == kDurationKey || *storedKey == kDistanceKey)
        return storedKey;
    // Each distinct invalid key is warned about only once per process.
    static QSet<QString> logged;
    if (!logged.contains(*storedKey)) {
        logged.insert(*storedKey);
        qWarning().noquote() << QStringLiteral("Invalid activityCollectionGroupByKey: \"%1\"; showing no sections")
                                    .arg(*storedKey);
    }
    return std::nullopt;
}

QList<platform::SortDescriptorRef> buildSortDescriptors(const std::optional<QString>& groupByKey, bool groupAscending,
                                                        const QString& sortKey, bool sortAscending)
{
    QList<platform::SortDescriptorRef> descriptors;
    // The group key sorts first so each section's activities are contiguous; the region key needs
    // the collection-specific descriptor.
    if (groupByKey) {
        if (*groupByKey == kRegionKey)
            descriptors << std::make_shared<platform::TarvikCollectionSortDescriptor>(*groupByKey, groupAscending);
        else
            descriptors << std::make_shared<platform::SortDescriptor>(*groupByKey, groupAscending);
    }
    // The sort key is skipped when it equals the group key, and date ends the list as a
    // tie-breaker. Example: grouped by kDistanceKey ascending, sort "duration" descending gives
    // kDistanceKey ascending, duration descending, date descending.
    if (!groupByKey || sortKey != *groupByKey)
        descriptors << std::make_shared<platform::SortDescriptor>(sortKey, sortAscending);
    if (sortKey != QStringLiteral("date"))
        descriptors << std::make_shared<platform::SortDescriptor>(QStringLiteral("date"), sortAscending);
    return descriptors;
}

bool valueChangeRequiresFullUpdate(const std::optional<QString>& groupByKey, const QString& keyPath)
{
    if (!groupByKey)
        return false;
    // Maps a changed property to the grouping it feeds; for example, a change to "duration" while
    // grouped by kDurationKey needs a full update because the activity may change sections.
    static const QHash<QString, QString> moves{
        {QStringLiteral("regionInfoCountryCode"), kRegionKey}, {QStringLiteral("regionInfoDivision"), kRegionKey},
        {QStringLiteral("date"), kMonthKey},                   {QStringLiteral("duration"), kDurationKey},
        {QStringLiteral("distance"), kDistanceKey}};
    return moves.value(keyPath) == *groupByKey;
}

} // namespace ActivityCollectionGrouping

void ActivityCollectionSection::addActivity(const platform::Ref<Activity>& activity)
{
    // Adding the same activity twice keeps one entry.
    if (!m_activities.contains(activity))
        m_activities << activity;
}

void ActivityCollectionSection::collectMetricsWithData(const TarvikData& data)
{
    // Besides the status text, counts the activities per distinct type colour; activities without
    // a colour count as white. Example: three red and one blue give entries of 3 and 1 with a sum
    // of 4.
    m_statusText = TarvikDataStatus(data.athlete()).activityStatusMessageWithActivities(m_activities, false, 2);
    m_colorInfo.clear();
    m_colorInfoSum = 0.0;
    const auto& types = data.activityTypeStore();
    for (const auto& activity : m_activities) {
        platform::Color color =
            types ? types->colorForId(activity->activityTypeId().value_or(QString())) : platform::Color();
        if (color.isNull())
            color = platform::Color::calibratedWhite(1.0, 1.0);
        auto found = std::find_if(m_colorInfo.begin(), m_colorInfo.end(),
                                  [&](const auto& entry) { return entry.first == color; });
        if (found == m_colorInfo.end())
            m_colorInfo.append({color, 1.0});
        else
            found->second += 1.0;
        m_colorInfoSum += 1.0;
    }
}

ActivityCollectionSectionIndex::ActivityCollectionSectionIndex(std::optional<QString> groupByKey)
    : m_groupByKey(ActivityCollectionGrouping::validGroupByKey(groupByKey))
{
}

void ActivityCollectionSectionIndex::reset()
{
    m_keys.clear();
    m_sections.clear();
}

QVariant ActivityCollectionSectionIndex::sectionKeyForActivity(const Activity& activity) const
{
    using namespace ActivityCollectionGrouping;
    // Without grouping the key is an invalid QVariant; activities without a region share the
    // empty-string key, so they fall into one section.
    if (!m_groupByKey)
        return {};
    if (*m_groupByKey == kRegionKey)
        return activity.regionInfoCountryCodeDivisionPath().value_or(QString());
    if (*m_groupByKey == kMonthKey)
        return activity.dateGroupWithCalendar(&m_calendar);
    if (*m_groupByKey == kDurationKey)
        return activity.durationGroup();
    // The constructor admits only the four known keys, so this branch is reached only for the
    // distance grouping.
    return activity.distanceGroup();
}

qsizetype ActivityCollectionSectionIndex::makeSectionIndexEntryForActivity(const platform::Ref<Activity>& activity)
{
    if (!m_groupByKey || !activity)
        return -1;
    const QVariant key = sectionKeyForActivity(*activity);
    // Sorted activities arrive section by section: the last key is the usual answer.
    qsizetype index = !m_keys.isEmpty() && m_keys.last() == key ? m_keys.size() - 1 : m_keys.indexOf(key);
    if (index < 0) {
        index = m_keys.size();
        m_keys << key;
    }
    // Grows the section list to match the key list, so a new key always gets a section at the same
    // index.
    while (m_sections.size() <= index)
        m_sections.append(ActivityCollectionSection());
    m_sections[index].addActivity(activity);
    return index;
}

void ActivityCollectionSectionIndex::collectSectionMetrics(const TarvikData& data)
{
    for (ActivityCollectionSection& section : m_sections)
        section.collectMetricsWithData(data);
}

bool ActivityCollectionSectionIndex::updateSectionForActivity(const Activity& activity, const TarvikData& data)
{
    // Refreshes the metrics of the section the activity's current key maps to; a key seen for the
    // first time returns false, leaving a full rebuild to the caller.
    const qsizetype index = m_keys.indexOf(sectionKeyForActivity(activity));
    if (index < 0 || index >= m_sections.size())
        return false;
    m_sections[index].collectMetricsWithData(data);
    return true;
}

QString ActivityCollectionSectionIndex::sectionTitleForSection(qsizetype index) const
{
    using namespace ActivityCollectionGrouping;
    if (!m_groupByKey || index < 0 || index >= m_sections.size() || m_sections[index].activities().isEmpty())
        return {};
    // The title comes from the section's first activity, since every activity in a section shares
    // its key.
    const Activity& activity = *m_sections[index].activities().first();
    if (*m_groupByKey == kRegionKey) {
        const auto path = activity.regionPathWithSeparator(
            platform::localized(QStringLiteral("UI:OSX:Label:Region-Path:Formal:>")), false, false, false, false, false);
        return path && !path->isEmpty() ? *path : platform::localized(QStringLiteral("GRP:Places unknown"));
    }
    if (*m_groupByKey == kMonthKey) {
        if (!activity.date())
            return {};
        platform::DateFormatter formatter;
        formatter.setDateFormat(platform::DateFormatter::dateFormatFromTemplate(
            QStringLiteral("MMMMy"), platform::DateFormatter::currentLocaleIdentifier()));
        return formatter.stringFromDate(*activity.date());
    }
    double width = 0;
    long step = 0;
    if (*m_groupByKey == kDurationKey) {
        QString format;
        const long band = TarvikDurationGroupBand(&width, &step, &format, activity.duration().value_or(0.0), 1.0);
        // The range runs from band times step to the next band. Example: band 2 with step 10 gives
        // 20 to 30.
        return platform::localizedStringWithFormat(format, band * step, (band + 1) * step);
    }
    const bool metric = AppPreferences::sharedPreferences().metricUnitsForDistance();
    // When the preference is not metric, the factor 1.609344 passed to the banding routine is the
    // number of kilometres in a mile. Example: band 3 with step 5 gives "15 - 20 km" in metric.
    const long band =
        TarvikDistanceGroupBand(&width, &step, activity.distance().value_or(0.0), metric ? 1.0 : 1.609344, 1.0);
    return platform::localizedFormat(metric ? QStringLiteral("GRP:%ld - %ld km") : QStringLiteral("GRP:%ld - %ld mi."),
                                     band * step, (band + 1) * step);
}

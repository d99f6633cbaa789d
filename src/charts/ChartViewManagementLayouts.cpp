// Layouts kept per set of series in the chart configuration, and the search for the stored
// layout that fits a chart best.
#include "src/charts/ChartViewManagementController.h"

#include "framework/chart/QZChartPreferences.h"

#include <QSet>

#include <algorithm>

namespace {
// Stores chart layouts in the current configuration's layout index, each keyed by the sorted,
// '|'-joined ids of its series, and finds the stored layout that best fits the chart.
// suitableLayoutForChart first looks up the exact key for the chart's series. Failing that,
// bestMatchingLayoutForSeriesIDs scores each stored layout with compareLayout, ranks the scores
// with layoutMatchComesFirst and returns the first acceptable one. Without a configuration or
// chart configuration there is no index, so nothing is saved or found, and m_neverUseChartLayouts
// turns saving and suitableLayoutForChart off.
struct LayoutMatch {
    const platform::CodedValue* layout = nullptr;
    qsizetype matching = 0;
    qsizetype missing = 0;
    qsizetype additional = 0;
    std::optional<double> timestamp;
};

// A missing or non-array id entry gives an empty list, and any non-string element is skipped.
QStringList layoutSeriesIdentifiers(const platform::CodedValue& layout)
{
    QStringList identifiers;
    const platform::CodedValue ids = layout.valueForKey(kQZChartLayoutAllSeriesIdsKey);
    if (ids.kind() != platform::CodedValue::Kind::Array)
        return identifiers;
    for (const platform::CodedValue& id : ids.items())
        if (id.kind() == platform::CodedValue::Kind::String)
            identifiers.append(id.toString());
    return identifiers;
}

// Seconds since the reference date; a number written by an older store counts the same way.
std::optional<double> layoutTimestamp(const platform::CodedValue& layout)
{
    const platform::CodedValue stamp = layout.valueForKey(kQZChartLayoutTimestampKey);
    if (stamp.kind() == platform::CodedValue::Kind::Date)
        return stamp.toDate().timeIntervalSinceReferenceDate();
    if (stamp.kind() == platform::CodedValue::Kind::Number)
        return stamp.toDouble();
    return std::nullopt;
}

// For example, chart {A,B,C} against a layout listing B,C,D,D gives missing 1 (A), matching 2 and
// additional 1 (D). The duplicate D counts once because the ids go through a set.
LayoutMatch compareLayout(const QSet<QString>& chartIds, const platform::CodedValue& layout)
{
    const QStringList layoutIdList = layoutSeriesIdentifiers(layout);
    const QSet<QString> layoutIds(layoutIdList.begin(), layoutIdList.end());
    LayoutMatch match;
    match.layout = &layout;
    for (const QString& id : chartIds)
        if (!layoutIds.contains(id))
            ++match.missing;
    match.matching = chartIds.size() - match.missing;
    for (const QString& id : layoutIds)
        if (!chartIds.contains(id))
            ++match.additional;
    match.timestamp = layoutTimestamp(layout);
    return match;
}

// More matching first, then the more recent (a timestamp before none), then fewer missing,
// then fewer additional.
bool layoutMatchComesFirst(const LayoutMatch& a, const LayoutMatch& b)
{
    if (a.matching != b.matching)
        return a.matching > b.matching;
    if (a.timestamp.has_value() != b.timestamp.has_value())
        return a.timestamp.has_value();
    // Here both timestamps are present or both absent, so dereferencing b is safe whenever a has
    // one.
    if (a.timestamp && *a.timestamp != *b.timestamp)
        return *a.timestamp > *b.timestamp;
    if (a.missing != b.missing)
        return a.missing < b.missing;
    return a.additional < b.additional;
}
} // namespace

// Sorting makes the key independent of series order, so ["b","a"] and ["a","b"] both give "a|b".
// The comparison is case-sensitive, so "A" and "a" stay distinct.
QString ChartViewManagementController::layoutIDForSeries(QStringList identifiers)
{
    std::sort(identifiers.begin(), identifiers.end(),
              [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return identifiers.join(QLatin1Char('|'));
}

// Returns null when there is no current configuration or no chart configuration.
CodedDictionary* ChartViewManagementController::layoutIndex() const
{
    if (!m_currentConfiguration || !m_currentConfiguration->chartConfiguration())
        return nullptr;
    return &m_currentConfiguration->chartConfiguration()->layoutIndex();
}

// Only dictionaries that list at least one series id are stored. A layout for the same set of
// series replaces the earlier one.
void ChartViewManagementController::saveLayout(const platform::CodedValue& layout)
{
    if (layout.kind() != platform::CodedValue::Kind::Dictionary || m_neverUseChartLayouts)
        return;
    CodedDictionary* index = layoutIndex();
    const QStringList identifiers = layoutSeriesIdentifiers(layout);
    if (!index || identifiers.isEmpty())
        return;
    index->insert(layoutIDForSeries(identifiers), layout);
}

// The timestamp entry is added only when the stored stamp is a date or a number, and it holds that
// stored value as a variant, not the converted seconds.
QVariantMap ChartViewManagementController::matchDictionaryComparingSeriesIDs(const QStringList& chartIds,
                                                                            const platform::CodedValue& layout)
{
    const LayoutMatch match = compareLayout(QSet<QString>(chartIds.begin(), chartIds.end()), layout);
    QVariantMap record;
    record.insert(kQZChartViewManagementLayoutKey, QVariant::fromValue(layout));
    record.insert(kQZChartViewManagementLayoutNumberOfMatchingIDsKey, qint64(match.matching));
    record.insert(kQZChartViewManagementLayoutNumberOfMissingIDsKey, qint64(match.missing));
    record.insert(kQZChartViewManagementLayoutNumberOfAdditionalIDsKey, qint64(match.additional));
    if (match.timestamp)
        record.insert(kQZChartViewManagementTimestampKey,
                      layout.valueForKey(kQZChartLayoutTimestampKey).toVariant());
    return record;
}

// Layouts sharing no series with the chart are dropped before ranking. A ranked layout is accepted
// when nothing is missing, when matching ≥ missing, or in carousel mode. For example, chart
// {A,B,C,D} against layout {A} gives matching 1 and missing 3, which is rejected unless in
// carousel mode.
std::optional<platform::CodedValue> ChartViewManagementController::bestMatchingLayoutForSeriesIDs(
    const QStringList& chartIds) const
{
    const CodedDictionary* index = layoutIndex();
    if (!index)
        return std::nullopt;
    const QSet<QString> chartIdSet(chartIds.begin(), chartIds.end());
    std::vector<LayoutMatch> matches;
    matches.reserve(std::size_t(index->size()));
    for (auto it = index->cbegin(); it != index->cend(); ++it) {
        LayoutMatch match = compareLayout(chartIdSet, it.value());
        if (match.matching > 0)
            matches.push_back(match);
    }
    // Stable, so layouts that tie on every criterion keep the index's iteration order.
    std::stable_sort(matches.begin(), matches.end(), layoutMatchComesFirst);
    const bool carousel = m_chartMainArea && m_chartMainArea->preferences() &&
                          m_chartMainArea->preferences()->usesCarouselMode();
    for (const LayoutMatch& match : matches)
        if (match.missing == 0 || match.matching >= match.missing || carousel)
            return *match.layout;
    return std::nullopt;
}

std::optional<platform::CodedValue> ChartViewManagementController::suitableLayoutForChart() const
{
    const CodedDictionary* index = layoutIndex();
    if (m_neverUseChartLayouts || !index || !m_chartMainArea)
        return std::nullopt;
    const QStringList identifiers = m_chartMainArea->allSeriesIdentifiers();
    // The exact key wins even over a layout that ranks higher by timestamp.
    const auto exact = index->constFind(layoutIDForSeries(identifiers));
    if (exact != index->cend())
        return exact.value();
    return bestMatchingLayoutForSeriesIDs(identifiers);
}

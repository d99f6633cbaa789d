/*
 * Saves the chart area tree as nested dictionaries of series identifiers, the selected series,
 * split direction and space, and rebuilds it from one. Saving walks the tree depth-first, sharing
 * one list of written identifiers so each series is saved at most once; the top-level call adds
 * the full identifier list and a timestamp. Restoring first refuses layouts nested too deep, then
 * uses a node only if it still names an available series, one the main area knows that is not yet
 * in the used set. Leaf nodes rebuild controllers; branch nodes make one sub-area per usable child
 * layout, fill them in order and drop the ones left empty.
 */
#include "framework/chart/QZChartArea.h"

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"

#include <cmath>

using platform::CodedValue;

namespace {
using Kind = CodedValue::Kind;

// A value of another kind than expected reads as missing, as the document's preferences do.
CodedValue valueOfKind(const CodedValue& dictionary, const QString& key, Kind kind)
{
    const CodedValue value = dictionary.valueForKey(key);
    return value.kind() == kind ? value : CodedValue();
}

// Keys and values keep the order of the entries.
CodedValue dictionaryOf(const QList<std::pair<QString, CodedValue>>& entries)
{
    QList<CodedValue> keys, values;
    for (const auto& [key, value] : entries) {
        keys.append(CodedValue(key));
        values.append(value);
    }
    return CodedValue::dictionary(keys, values);
}

QList<CodedValue> stringValues(const QStringList& strings)
{
    QList<CodedValue> values;
    for (const QString& string : strings)
        values.append(CodedValue(string));
    return values;
}
} // namespace

CodedValue QZChartArea::saveLayout() const
{
    QStringList written;
    const CodedValue layout = saveLayout(written);
    // Nil when no area in the tree holds a series with an identifier, so no identifier list or
    // timestamp is written.
    if (layout.isNil())
        return {};
    QList<CodedValue> keys = layout.items();
    QList<CodedValue> values = layout.values();
    keys.append(CodedValue(kQZChartLayoutAllSeriesIdsKey));
    values.append(CodedValue::array(stringValues(written)));
    keys.append(CodedValue(kQZChartLayoutTimestampKey));
    values.append(CodedValue(platform::Date::now()));
    return CodedValue::dictionary(keys, values);
}

CodedValue QZChartArea::saveLayout(QStringList& writtenIdentifiers) const
{
    QList<std::pair<QString, CodedValue>> entries;
    QStringList identifiers;
    QString selected;
    for (const ControllerRef& controller : m_displayControllers) {
        const QZChartSeries& series = *controller->series();
        const QString identifier = series.identifier();
        // Empty identifiers and ones already written by an earlier area are skipped; if several
        // series are selected, the last one is saved.
        if (identifier.isEmpty() || writtenIdentifiers.contains(identifier))
            continue;
        identifiers.append(identifier);
        writtenIdentifiers.append(identifier);
        if (series.selected())
            selected = identifier;
    }
    if (!identifiers.isEmpty()) {
        entries.append({kQZChartLayoutSeriesIDKey, CodedValue::array(stringValues(identifiers))});
        if (!selected.isEmpty())
            entries.append({kQZChartLayoutSelectedSeriesIDKey, CodedValue(selected)});
    }
    QList<CodedValue> subareas;
    for (const AreaRef& area : m_areas) {
        const CodedValue layout = area->saveLayout(writtenIdentifiers);
        if (!layout.isNil())
            subareas.append(layout);
    }
    if (!subareas.isEmpty())
        entries.append({kQZChartLayoutSubAreasKey, CodedValue::array(subareas)});
    // A node with neither series nor sub-areas writes nothing, not even its split and space.
    if (entries.isEmpty())
        return {};
    entries.append({kQZChartLayoutAreaSplitKey, CodedValue(m_splitSubareasVertically)});
    // Space is rounded through float, as restoreLayoutNode does, so a restored value equals what
    // was saved.
    entries.append({kQZChartLayoutAreaSpaceKey, CodedValue(double(float(m_space)))});
    return dictionaryOf(entries);
}

QZChartArea::SeriesRef QZChartArea::availableSeries(const CodedValue& identifier,
                                                    const QSet<const QZChartSeries*>& used) const
{
    // Non-string identifiers, and any identifier when there is no main area, give null.
    if (identifier.kind() != Kind::String || !m_mainArea)
        return nullptr;
    SeriesRef series = m_mainArea->seriesWithId(identifier.toString());
    return series && !used.contains(series.get()) ? series : nullptr;
}

bool QZChartArea::layoutContainsAvailableSeries(const CodedValue& layout, const QSet<const QZChartSeries*>& used,
                                                int depth) const
{
    if (layout.kind() != Kind::Dictionary || depth > kMaximumLayoutDepth)
        return false;
    const CodedValue identifiers = valueOfKind(layout, kQZChartLayoutSeriesIDKey, Kind::Array);
    // A node with a series array is judged by that array alone; its sub-areas are not checked.
    if (!identifiers.isNil()) {
        for (const CodedValue& identifier : identifiers.items())
            if (availableSeries(identifier, used))
                return true;
        return false;
    }
    const CodedValue subareas = valueOfKind(layout, kQZChartLayoutSubAreasKey, Kind::Array);
    if (subareas.isNil())
        return false;
    for (const CodedValue& subarea : subareas.items())
        if (layoutContainsAvailableSeries(subarea, used, depth + 1))
            return true;
    return false;
}

qint64 QZChartArea::numberOfLayoutsContainingAvailableSeries(const QList<CodedValue>& layouts,
                                                             const QSet<const QZChartSeries*>& used) const
{
    qint64 count = 0;
    for (const CodedValue& layout : layouts)
        if (layoutContainsAvailableSeries(layout, used))
            ++count;
    return count;
}

bool QZChartArea::isLayoutWithinDepth(const CodedValue& layout, int depth)
{
    if (depth > kMaximumLayoutDepth)
        return false;
    // Non-dictionary nodes pass here and are refused later by layoutContainsAvailableSeries.
    if (layout.kind() != Kind::Dictionary)
        return true;
    const CodedValue subareas = valueOfKind(layout, kQZChartLayoutSubAreasKey, Kind::Array);
    if (subareas.isNil())
        return true;
    for (const CodedValue& subarea : subareas.items())
        if (!isLayoutWithinDepth(subarea, depth + 1))
            return false;
    return true;
}

// Layouts come from documents: one nested deeper than any chart is refused before anything
// changes, and the caller arranges the series itself.
bool QZChartArea::restoreLayout(const CodedValue& layout, QSet<const QZChartSeries*>& used)
{
    if (!isLayoutWithinDepth(layout))
        return false;
    return restoreLayoutNode(layout, used);
}

bool QZChartArea::restoreLayoutNode(const CodedValue& layout, QSet<const QZChartSeries*>& used)
{
    if (!layoutContainsAvailableSeries(layout, used))
        return false;
    const CodedValue identifiers = valueOfKind(layout, kQZChartLayoutSeriesIDKey, Kind::Array);
    const CodedValue subareas = valueOfKind(layout, kQZChartLayoutSubAreasKey, Kind::Array);
    const CodedValue selected = valueOfKind(layout, kQZChartLayoutSelectedSeriesIDKey, Kind::String);
    const CodedValue split = valueOfKind(layout, kQZChartLayoutAreaSplitKey, Kind::Number);
    const CodedValue space = valueOfKind(layout, kQZChartLayoutAreaSpaceKey, Kind::Number);
    // Split and space are taken only from nodes that name an available series; a negative, NaN or
    // infinite space is ignored.
    if (!split.isNil())
        m_splitSubareasVertically = split.toBool();
    if (!space.isNil() && std::isfinite(space.toDouble()) && space.toDouble() >= 0.0)
        m_space = double(float(space.toDouble()));
    // A node holding both keys restores its series list, not its sub-areas.
    if (!identifiers.isNil())
        return restoreSeriesList(identifiers.items(), selected.toString(), used);
    if (!subareas.isNil())
        return restoreSubAreas(subareas.items(), used);
    return false;
}

bool QZChartArea::restoreSeriesList(const QList<CodedValue>& identifiers, const QString& selectedIdentifier,
                                    QSet<const QZChartSeries*>& used)
{
    // Existing sub-areas and controllers are removed first.
    removeAreas();
    clear(true);
    QList<CodedValue> wanted = identifiers;
    // Carousel mode keeps only the first identifier: [a, b, c] becomes [a], and nothing is placed
    // if a is unavailable.
    if (preferences()->usesCarouselMode() && wanted.size() > 1)
        wanted = wanted.mid(0, 1);
    const SeriesRef toSelect = selectedIdentifier.isEmpty() ? nullptr : availableSeries(CodedValue(selectedIdentifier), used);
    bool placed = false;
    for (const CodedValue& identifier : wanted) {
        const SeriesRef series = availableSeries(identifier, used);
        if (!series)
            continue;
        // The saved selection wins if available; otherwise the first placed controller is
        // selected. Marking each series used also skips duplicates later in the list.
        addControllerForSeries(series, toSelect ? series == toSelect : m_displayControllers.empty());
        used.insert(series.get());
        placed = true;
    }
    return placed;
}

bool QZChartArea::restoreSubAreas(const QList<CodedValue>& layouts, QSet<const QZChartSeries*>& used)
{
    // The count is taken before anything is placed. A later layout whose series an earlier sibling
    // has already taken is skipped, so some areas may stay empty.
    const qint64 count = numberOfLayoutsContainingAvailableSeries(layouts, used);
    if (count < 1)
        return false;
    setNumberOfSubareas(count);
    bool placed = false;
    size_t target = 0;
    for (const CodedValue& layout : layouts) {
        if (target >= m_areas.size() || !layoutContainsAvailableSeries(layout, used))
            continue;
        placed = m_areas[target]->restoreLayoutNode(layout, used) || placed;
        ++target;
    }
    // Empty areas are removed from the back, so the remaining indexes stay valid.
    for (qint64 i = qint64(m_areas.size()) - 1; i >= 0; --i)
        if (m_areas[size_t(i)]->isEmpty())
            removeAreaAtIndex(i);
    if (preferences()->usesCarouselMode() && m_mainArea)
        for (const AreaRef& area : std::vector<AreaRef>(m_areas))
            if (!area->displayControllers().empty())
                m_mainArea->restoredLayoutForDisplayControllersContainedInArea(area.get());
    return placed;
}

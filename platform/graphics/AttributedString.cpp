/*
 * Keeps the text together with a vector of runs, each holding a start, a length and attributes.
 * append and setAttributes keep the runs in order and touching end to end. attributesAt finds a
 * run by a linear scan.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>

namespace platform {

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes) : m_text(text)
{
    // Even empty text gets one zero-length run, so attributesAt has attributes to return. append
    // drops that run once real text arrives.
    m_runs.push_back(Run{0, length(), attributes});
}

const TextAttributes& AttributedString::attributesAt(int index) const
{
    static const TextAttributes none;
    for (const Run& run : m_runs)
        if (index >= run.start && index < run.start + run.length)
            return run.attributes;
    // An index outside every run, including one past the end, falls back to the first run's
    // attributes.
    return m_runs.empty() ? none : m_runs.front().attributes;
}

void AttributedString::append(const QString& text, const TextAttributes& attributes)
{
    if (text.isEmpty())
        return;
    if (!m_runs.empty() && m_runs.back().length == 0)
        m_runs.pop_back();
    // Equal attributes extend the last run: appending "cd" to "ab" with the same attributes leaves
    // one run covering 0 to 4.
    if (!m_runs.empty() && m_runs.back().attributes == attributes)
        m_runs.back().length += static_cast<int>(text.size());
    else
        m_runs.push_back(Run{length(), static_cast<int>(text.size()), attributes});
    m_text += text;
}

void AttributedString::append(const AttributedString& other)
{
    for (const Run& run : other.m_runs)
        append(other.m_text.mid(run.start, run.length), run.attributes);
}

void AttributedString::setAttributes(int start, int count, const TextAttributes& attributes)
{
    start = std::clamp(start, 0, length());
    const int end = std::clamp(start + std::max(0, count), start, length());
    if (start == end)
        return;
    std::vector<Run> runs;
    for (const Run& run : m_runs) {
        const int runEnd = run.start + run.length;
        if (run.start < start)
            runs.push_back(Run{run.start, std::min(runEnd, start) - run.start, run.attributes});
        // Example: with one run [0,10), setAttributes(3, 4) yields [0,3), the new [3,7), then
        // [7,10). The check on the last pushed run adds the new run once even when the range spans
        // several runs. Neighbouring runs with equal attributes are not merged here.
        if (run.start < end && runEnd > start && (runs.empty() || runs.back().start + runs.back().length <= start))
            runs.push_back(Run{start, end - start, attributes});
        if (runEnd > end)
            runs.push_back(Run{std::max(run.start, end), runEnd - std::max(run.start, end), run.attributes});
    }
    m_runs = std::move(runs);
}

} // namespace platform

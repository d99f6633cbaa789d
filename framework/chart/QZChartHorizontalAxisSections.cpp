/*
 * Draws the alternating background bands below the horizontal axis that mark a series' sections,
 * or a timeline's coarser periods, with each band's name repeated across it. For a non-timeline
 * series, buildAndMeasureSectionEntries turns the sections into entries once, each placed at the
 * fraction of units before it and carrying a full and a short name. Timeline series take their
 * entries from entries() instead. Before drawing, the text levels are tried in order and the first
 * whose texts fit between their neighbours is chosen. Drawing then merges runs of equal texts into
 * single bands and paints each band and its labels.
 */
#include "framework/chart/QZChartHorizontalAxis.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Rect;

namespace {

// Smallest spacing between repeated copies of a label inside one band.
constexpr double kSectionLabelMinimumRepeat = 80.0;
constexpr double kSectionBandAlpha = 0.6;
constexpr double kHighlightedSectionShadow = 0.2;
constexpr double kSectionLabelBaseline = 2.0;

} // namespace

// Rebuilds m_sectionEntries from scratch, leaving it empty when there is no series or the total is
// zero, negative or NaN. Example: with a total of 100 and sections of 30 and 70 units, the entries
// sit at 0 and 0.3.
void QZChartHorizontalAxis::buildAndMeasureSectionEntries(const Rect& /*rect*/)
{
    m_sectionEntries.clear();
    if (!series())
        return;
    const double total = series()->totalUnits();
    if (!(total > 0.0))
        return;
    const auto& attributes = preferences()->horizontalAxisLabelTextAttributes();
    double unitsBefore = 0.0;
    for (const auto& section : series()->sections()) {
        // Null sections are skipped without taking a slot, and sections beyond
        // kMaximumNumberOfEntries are dropped.
        if (!section || m_sectionEntries.size() >= kMaximumNumberOfEntries)
            continue;
        QZChartAxisEntry entry = QZChartAxisEntry::axisEntryWithText(section->name, unitsBefore / total);
        // Level 0 is the full name and level 1 the short name; the fitting tests index
        // sectionTexts by these levels.
        entry.displayRect = measureText(section->name, attributes);
        entry.sectionTexts = QStringList{section->name, section->shortName};
        m_sectionEntries.push_back(std::move(entry));
        // Units that are non-finite or not positive add no width, so the next section starts where
        // this one did.
        if (std::isfinite(section->units) && section->units > 0.0)
            unitsBefore += section->units;
    }
    m_numberOfSectionTextsPerEntry = 2;
}

// Tests whether the texts at one level fit: each text must end kSectionFitSpacing before the next
// distinct text starts. Example: starts at 0, 100 and 250 require the second text to be at most
// 150 minus the spacing wide. Entries without that level, or a negative level, are ignored.
bool QZChartHorizontalAxis::doSectionEntries(const Entries& sourceEntries, qint64 level, const Rect& rect) const
{
    // Unless the series allows duplicate labels, consecutive equal texts count as one section and
    // are measured once.
    const bool mergesEqualTexts = !(series() && series()->allowsDuplicateSectionLabels());
    qint64 distinct = 0;
    QString previousText;
    double previousStart = 0.0, previousWidth = 0.0;
    for (const auto& entry : sourceEntries) {
        if (level < 0 || entry.sectionTexts.size() <= level)
            continue;
        const QString& text = entry.sectionTexts[level];
        const double x = rect.x() + entry.yOffset * rect.width();
        if (distinct > 0 && mergesEqualTexts && text == previousText)
            continue;
        ++distinct;
        // The first text may start outside the view and is not tested.
        if (distinct >= 3 && previousWidth > x - previousStart - kSectionFitSpacing)
            return false;
        previousText = text;
        previousStart = x;
        previousWidth = textWidth(text);
    }
    // With no texts the level counts as fitting. With four or more, the last text is not checked
    // against the right edge; with one to three it must fit before that edge.
    if (distinct == 0 || distinct >= 4)
        return true;
    return previousWidth <= rect.x() + rect.width() - previousStart - kSectionFitSpacing;
}

// Tries the full names first, then the short names; -1 means neither fits.
qint64 QZChartHorizontalAxis::indexOfFirstFittingSectionTextForSectionsInRect(const Rect& rect) const
{
    for (qint64 level = 0; level < 2; ++level) {
        if (doSectionEntries(m_sectionEntries, level, rect))
            return level;
    }
    return -1;
}

qint64 QZChartHorizontalAxis::indexOfFirstFittingTimelineSectionTextForEntriesInRect(const Rect& rect) const
{
    // The number of levels tried is one less than the number of formatters, so fewer than two
    // formatters tries none.
    const qint64 levels = qint64(m_timelineFormatters.size()) - 1;
    for (qint64 level = 0; level < levels; ++level) {
        if (doSectionEntries(entries(), level, rect))
            return level;
    }
    return -1;
}

// Picks the level to draw and whether its texts are printed.
QZChartHorizontalAxis::SectionLevel QZChartHorizontalAxis::shownSectionLevel(const Rect& rect) const
{
    if (series() && series()->isTimeline()) {
        if (m_timelineFormatters.size() < 2)
            return {};
        const qint64 level = indexOfFirstFittingTimelineSectionTextForEntriesInRect(rect);
        // Nothing fits: the coarsest level's bands, without their texts.
        if (level < 0)
            return {qint64(m_timelineFormatters.size()) - 2, false};
        return {level, true};
    }
    const qint64 level = indexOfFirstFittingSectionTextForSectionsInRect(rect);
    // Sections always get a level: if even the short names fail, they are still drawn and are
    // dropped per band when wider than it.
    return {level < 0 ? 1 : level, true};
}

const QZChartAxis::Entries& QZChartHorizontalAxis::sectionSourceEntries() const
{
    // Timelines read entries(); other series read the section entries built above.
    return series() && series()->isTimeline() ? entries() : m_sectionEntries;
}

void QZChartHorizontalAxis::drawHorizontalAxisEntrySections(QPainter& painter, const Rect& rect, const Rect& clip,
                                                            qint64 highlightSectionIndex) const
{
    if (!series() || !preferences()->showTimelineSections() || !m_showingSections)
        return;
    if (!series()->isTimeline() && series()->sections().empty())
        return;
    const SectionLevel shown = shownSectionLevel(rect);
    if (shown.level < 0)
        return;
    const bool mergesEqualTexts = !series()->allowsDuplicateSectionLabels();
    struct Band {
        QString text;
        double start;
    };
    std::vector<Band> bands;
    for (const auto& entry : sectionSourceEntries()) {
        if (entry.sectionTexts.size() <= shown.level)
            continue;
        const QString& text = entry.sectionTexts[shown.level];
        // This merging must match doSectionEntries so that the drawn bands are the ones that were
        // measured.
        if (!bands.empty() && mergesEqualTexts && bands.back().text == text)
            continue;
        bands.push_back({text, rect.x() + entry.yOffset * rect.width()});
    }
    const double top = rect.y() + rect.height();
    // Each band spans the label row plus the section text row, measured up from the bottom of
    // rect.
    const double bottom = top - m_labelHeight - kLabelRowOffset - m_sectionTextHeight;
    const double right = rect.x() + rect.width();
    for (size_t i = 0; i < bands.size(); ++i) {
        // Each band runs to the next band's start, and the last to the right edge.
        const double end = i + 1 < bands.size() ? bands[i + 1].start : right;
        const Rect band(bands[i].start, bottom, end - bands[i].start, top - bottom);
        // Bands under one point wide are skipped, but they still take an index, so the even/odd
        // colours and highlightSectionIndex count them.
        if (band.width() < 1.0)
            continue;
        const Color color = i % 2 == 0 ? QZColors::chartSectionBackgroundEvenColor()
                                        : QZColors::chartSectionBackgroundOddColor();
        drawHorizontalAxisSection(painter, bands[i].text, band, clip, color, shown.printed,
                                  qint64(i) == highlightSectionIndex);
    }
}

// Paints one band if it meets clip, then centres as many copies of its label as fit.
void QZChartHorizontalAxis::drawHorizontalAxisSection(QPainter& painter, const QString& text, const Rect& rect,
                                                      const Rect& clip, const Color& backgroundColor,
                                                      bool printSectionLabels, bool highlightSection) const
{
    if (!platform::rectIntersectsRect(rect, clip))
        return;
    const Color fill = (highlightSection ? backgroundColor.shadow(kHighlightedSectionShadow) : backgroundColor)
                           .withAlpha(kSectionBandAlpha);
    painter.fillRect(rect, fill.toQColor());
    if (!printSectionLabels || text.isEmpty())
        return;
    const auto& attributes = preferences()->horizontalAxisLabelTextAttributes();
    const auto& relief = preferences()->horizontalAxisLabelTextShadowAttributes();
    const Rect measured = measureText(text, attributes);
    const double textWidth = measured.width();
    // Text wider than the band minus both insets is not drawn, but the band fill stays.
    const double insetWidth = rect.width() - 2.0 * kSectionLabelInset;
    if (textWidth > insetWidth)
        return;
    // Example: a 30-point label gives a repeat of 120. A 500-point inset width then holds 4 copies
    // with a margin of trunc(20/2) = 10, and each copy is centred in its 120-point slot. With a
    // 100-point inset width none fit, so a single copy uses a 30-point slot and a margin of 35,
    // which centres it.
    const double repeat = std::max(kSectionLabelMinimumRepeat, std::ceil(4.0 * textWidth));
    const qint64 fitting = qint64(std::trunc(insetWidth / repeat));
    const qint64 copies = std::max<qint64>(fitting, 1);
    const double slot = fitting > 0 ? repeat : textWidth;
    const double margin = std::trunc((insetWidth - double(copies) * slot) / 2.0);
    // The line box sits so that its baseline is 2 points above the band's bottom.
    const double descent = -platform::textBoundingRect(text, QSizeF(), 0, attributes).y();
    const double y = rect.y() + kSectionLabelBaseline - std::max(descent, 0.0);
    for (qint64 i = 0; i < copies; ++i) {
        const double x = rect.x() + kSectionLabelInset + margin + double(i) * slot + (slot - textWidth) / 2.0;
        drawAxisLabelText(painter, text, Rect(x, y, textWidth, measured.height()), platform::UsesLineFragmentOrigin,
                          attributes, &relief);
    }
}

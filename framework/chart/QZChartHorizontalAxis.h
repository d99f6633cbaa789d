#pragma once

#include "framework/chart/QZChartAxis.h"
#include "platform/core/DateFormatter.h"
#include "platform/graphics/Color.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The x axis under a series' content. It labels the points' own texts, the calendar dates of
// a timeline (formats by timelineType, localised from templates) or numbers at nice steps of
// the x value; numeric axes may show the series' sections and timelines coarser date levels as
// a second row of alternating bands. It measures the height and side room its labels need,
// chooses labels that do not overlap, and draws labels, ticks, bands, the axis line, the unit
// label and, while zoomed, a scroller.
//
// Per layout pass: setMinMax(series), measureSpaceReserveWithAvailableSize, buildLabelsForRect
// with the labelled width (visible width × zoom), then drawHorizontalAxis. Entry positions are
// fractions of the axis width from the left; drawing is into a y-up painter.
class QZChartHorizontalAxis : public QZChartAxis {
public:
    using DateFormatters = std::vector<std::shared_ptr<platform::DateFormatter>>;

    static constexpr double kLabelRowOffset = 7.0;
    static constexpr double kSectionRowGap = 4.0 + 2.0;
    static constexpr double kSectionFitSpacing = 8.0;
    static constexpr double kSectionLabelInset = 4.0;
    static constexpr double kScrollerHeight = 5.0;
    static constexpr double kUnitLabelGap = 4.0;

    explicit QZChartHorizontalAxis(std::shared_ptr<QZChartPreferences> preferences);
    ~QZChartHorizontalAxis() override;

    double startValue() const;
    double endValue() const;

    // Timeline formats, made once per axis: formatter 0 writes the labels, the others the section levels.
    void setupTimelineDateFormatters();
    // With a format the formatter uses it unchanged, else the date style.
    static void addTimelineDateFormatterToFormatters(DateFormatters& formatters, const QString& dateFormat,
                                                     platform::DateFormatter::DateStyle dateStyle);
    // The template localised for the current locale.
    static void addTimelineDateFormatterToFormatters(DateFormatters& formatters, const QString& dateFormatTemplate);
    platform::Rect measureTimelineDate(platform::Date date, size_t formatterIndex) const;

    // The height stays below the available height / 2.4.
    static bool doesAxisSize(const platform::Size& size, const platform::Size& availableSize);
    void resetSpaceReserve();
    // Side room, label and section row heights, textSize and height.
    void measureSpaceReserveWithAvailableSize(const platform::Size& availableSize);

    // Text labels, the timeline, or numeric labels (then the section entries) for the rect's width.
    void buildLabelsForRect(const platform::Rect& rect);

    // Numeric labels from the right end leftward at whole steps; the step grows until they fit.
    void buildAndMeasureLabelsDynamic(const platform::Rect& rect);
    bool tryFitNumericLabelsWithUnitsPerLabel(double step, double totalUnits, double minSpacing, double pixelsPerUnit);

    void buildAndMeasurePointsDefinedLabels(const platform::Rect& rect);
    void buildAndMeasureTextLabels();
    void buildAndMeasureTextLabelsForSeries(const QZChartSeries& series);

    void buildAndMeasureTimeline(const platform::Rect& rect);
    void buildAndMeasureTimelineLabelsWithTotalUnits(double totalUnits, double unitStartValue);

    // Chooses the labelled entries: every step-th from the last one backward.
    void fitAxisEntriesWithAvailableWidth(double width, double minimumSpacing);
    bool tryFitTextLabelsOneWayWithIndexIncrease(qint64 step, double width, double minimumSpacing, int direction) const;
    void setLabelVisibilityOneWayWithStep(qint64 step, int direction);
    bool tryFitTextLabelsTwoWayWithIndexIncrease(qint64 step, double width, double minimumSpacing) const;
    void setLabelVisibilityTwoWayWithStep(qint64 step);
    void resetEntryVisibility();
    static bool axisEntryFitsForEntry(const QZChartAxisEntry& entry, const QZChartAxisEntry& previousEntry,
                                      double availableWidth, double spacing);

    void buildAndMeasureSectionEntries(const platform::Rect& rect);
    // Whether the texts of one level fit between their band starts in the rect.
    bool doSectionEntries(const Entries& entries, qint64 level, const platform::Rect& rect) const;
    qint64 indexOfFirstFittingSectionTextForSectionsInRect(const platform::Rect& rect) const;
    qint64 indexOfFirstFittingTimelineSectionTextForEntriesInRect(const platform::Rect& rect) const;
    void drawHorizontalAxisEntrySections(QPainter& painter, const platform::Rect& rect, const platform::Rect& clip,
                                         qint64 highlightSectionIndex) const;
    void drawHorizontalAxisSection(QPainter& painter, const QString& text, const platform::Rect& rect,
                                   const platform::Rect& clip, const platform::Color& backgroundColor,
                                   bool printSectionLabels, bool highlightSection) const;

    // The scroller, the section bands, the labels with ticks, the axis line and the unit label.
    // axisRect spans the whole labelled width at the current zoom; axisPositionRect is its visible part.
    void drawHorizontalAxis(QPainter& painter, const platform::Rect& axisRect, const platform::Rect& clip,
                            const platform::Rect& axisPositionRect, double scrollPosition, int scrollerState,
                            qint64 highlightSectionIndex);
    // False (and nothing drawn) while the whole axis is visible.
    bool drawHorizontalAxisScroller(QPainter& painter, const platform::Rect& axisRect, const platform::Rect& clip,
                                    const platform::Rect& axisPositionRect, double scrollPosition, int state);
    // Answers the rectangle of the last label drawn (zero when none).
    platform::Rect drawHorizontalAxisEntries(QPainter& painter, const platform::Rect& rect,
                                             const platform::Rect& clip) const;
    void drawHorizontalAxisLine(QPainter& painter, const platform::Rect& rect) const;
    void drawHorizontalAxisUnitLabel(QPainter& painter, const platform::Rect& rect,
                                     const platform::Rect& lastLabelRect) const;

    const QString& unitLabel() const { return m_unitLabel; }
    void setUnitLabel(const QString& label) { m_unitLabel = label; }
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    double sectionTextHeight() const { return m_sectionTextHeight; }
    bool showingSections() const { return m_showingSections; }
    const DateFormatters& timelineFormatters() const { return m_timelineFormatters; }
    const Entries& sectionEntries() const { return m_sectionEntries; }
    qint64 numberOfSectionTextsPerEntry() const { return m_numberOfSectionTextsPerEntry; }
    double axisTotalUnits() const { return m_axisTotalUnits; }
    double axisUnitStartValue() const { return m_axisUnitStartValue; }
    const platform::Rect& scrollerThumbRect() const { return m_scrollerThumbRect; }
    void setScrollerThumbRect(const platform::Rect& rect) { m_scrollerThumbRect = rect; }

private:
    // The level of section texts shown and whether its texts are printed; -1 when there is no row.
    struct SectionLevel {
        qint64 level = -1;
        bool printed = false;
    };
    SectionLevel shownSectionLevel(const platform::Rect& rect) const;
    // The entries whose section texts form the bands: the timeline's entries or the section entries.
    const Entries& sectionSourceEntries() const;
    double textWidth(const QString& text) const;
    QString entryText(const QZChartAxisEntry& entry) const;
    double zeroTextWidth() const;

    QString m_unitLabel;
    double m_height = 0.0;
    double m_sectionTextHeight = 0.0;
    // The label row's own text height, without the section row.
    double m_labelHeight = 0.0;
    bool m_showingSections = false;
    DateFormatters m_timelineFormatters;
    // The locale and zone the formatters were made under: their texts are kept for these.
    platform::DateFormatter::Context m_timelineContext;
    bool m_timelineFormattersMade = false;
    Entries m_sectionEntries;
    qint64 m_numberOfSectionTextsPerEntry = 0;
    double m_axisTotalUnits = 0.0;
    double m_axisUnitStartValue = 0.0;
    platform::Rect m_scrollerThumbRect;
    // The level depends on the labelled width alone; found once per layout, not per frame.
    struct CachedSectionLevel {
        double width = 0.0;
        SectionLevel level;
    };
    mutable std::optional<CachedSectionLevel> m_cachedSectionLevel;
};

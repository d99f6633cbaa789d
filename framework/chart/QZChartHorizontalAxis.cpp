/*
 * Sets up the horizontal axis's per-series state before its labels are built. It makes the
 * timeline date formatters, measures the side room, label height and section-row height the labels
 * need, and sends label building to one of three modes: the points' own texts, timeline dates or
 * numeric steps. measureSpaceReserveWithAvailableSize decides m_showingSections, which
 * buildLabelsForRect then reads to add section entries. The formatters are made once per axis and
 * tied to the date-formatter context current at that moment.
 */
#include "framework/chart/QZChartHorizontalAxis.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartTimelineTexts.h"

#include <algorithm>
#include <cmath>

using platform::DateFormatter;
using platform::Rect;
using platform::Size;

namespace {

// Label format (a format, or a template localised for the locale) and the section levels of a timeline type.
struct TimelineFormats {
    QString labelFormat;
    bool labelIsTemplate = false;
    QStringList sectionFormats;
    bool sectionsAreTemplates = true;
};

// Maps a series' timelineType to its label and section formats; any type other than 0 to 5 yields
// nullopt, which leaves the formatter list empty. Types 1 and 2 share one set. Only type 4 passes
// its section formats as plain formats rather than templates, through the trailing false.
std::optional<TimelineFormats> timelineFormatsForType(int type)
{
    switch (type) {
    case 0:
        return TimelineFormats{QStringLiteral("H"), false,
                               {QStringLiteral("dMMMy"), QStringLiteral("dMMyy"), QStringLiteral("MMyy")}};
    case 1:
    case 2:
        return TimelineFormats{QStringLiteral("EEEd"), true,
                               {QStringLiteral("MMMMy"), QStringLiteral("MMMyy"), QStringLiteral("MMyy"),
                                QStringLiteral("QQQy"), QStringLiteral("QQQyy"), QStringLiteral("y"),
                                QStringLiteral("yy")}};
    case 3:
        return TimelineFormats{QStringLiteral("LLL"), false,
                               {QStringLiteral("QQQy"), QStringLiteral("QQQyy"), QStringLiteral("Qyy"),
                                QStringLiteral("y"), QStringLiteral("yy")}};
    case 4:
        return TimelineFormats{QStringLiteral("QQQ"), false, {QStringLiteral("y"), QStringLiteral("yy")}, false};
    case 5:
        return TimelineFormats{QStringLiteral("y"), false, {}};
    default:
        return std::nullopt;
    }
}

// The years type lists no section formats, so its section row is never measured from formatter 1.
constexpr int kYearsTimelineType = 5;

// A NaN height takes the other one.
double largerHeight(double a, double b)
{
    // If both are NaN the result is NaN, which measureSpaceReserveWithAvailableSize turns into a
    // zero label height.
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::max(a, b);
}

} // namespace

QZChartHorizontalAxis::QZChartHorizontalAxis(std::shared_ptr<QZChartPreferences> preferences)
    : QZChartAxis(std::move(preferences))
{
}

QZChartHorizontalAxis::~QZChartHorizontalAxis() = default;

double QZChartHorizontalAxis::startValue() const
{
    return series() ? series()->xStartValue() : 0.0;
}

double QZChartHorizontalAxis::endValue() const
{
    return series() ? series()->xEndValue() : 0.0;
}

void QZChartHorizontalAxis::setupTimelineDateFormatters()
{
    // The flag is set before the format lookup, so an unknown timeline type is not retried. A
    // later change of locale or timelineType does not rebuild the formatters.
    if (m_timelineFormattersMade || !series())
        return;
    m_timelineFormattersMade = true;
    // Kept so that text tables are fetched for the context the formatters were built in, not for
    // whatever context is current at measure time.
    m_timelineContext = DateFormatter::currentContext();
    const auto formats = timelineFormatsForType(series()->timelineType());
    if (!formats)
        return;
    // Non-template formats go through the three-argument overload; the format string is non-null,
    // so it is used as given and DateStyle::None is ignored.
    if (formats->labelIsTemplate)
        addTimelineDateFormatterToFormatters(m_timelineFormatters, formats->labelFormat);
    else
        addTimelineDateFormatterToFormatters(m_timelineFormatters, formats->labelFormat, DateFormatter::DateStyle::None);
    // Section formatters are appended after the label formatter, so index 0 writes labels and
    // indices 1 and up write the section levels in the listed order.
    for (const QString& format : formats->sectionFormats) {
        if (formats->sectionsAreTemplates)
            addTimelineDateFormatterToFormatters(m_timelineFormatters, format);
        else
            addTimelineDateFormatterToFormatters(m_timelineFormatters, format, DateFormatter::DateStyle::None);
    }
}

void QZChartHorizontalAxis::addTimelineDateFormatterToFormatters(DateFormatters& formatters, const QString& dateFormat,
                                                                 DateFormatter::DateStyle dateStyle)
{
    auto formatter = std::make_shared<DateFormatter>();
    // Only a null format falls back to the date style; an empty but non-null string is set as the
    // format.
    if (dateFormat.isNull())
        formatter->setDateStyle(dateStyle);
    else
        formatter->setDateFormat(dateFormat);
    formatters.push_back(std::move(formatter));
}

void QZChartHorizontalAxis::addTimelineDateFormatterToFormatters(DateFormatters& formatters,
                                                                 const QString& dateFormatTemplate)
{
    const QString format =
        DateFormatter::dateFormatFromTemplate(dateFormatTemplate, DateFormatter::currentLocaleIdentifier());
    // If the template lookup returns a null string, this formatter ends up with DateStyle::None
    // instead.
    addTimelineDateFormatterToFormatters(formatters, format, DateFormatter::DateStyle::None);
}

Rect QZChartHorizontalAxis::measureTimelineDate(platform::Date date, size_t formatterIndex) const
{
    // Out-of-range indices, including any call before the formatters exist, measure as an empty
    // rect instead of reading past the end.
    if (formatterIndex >= m_timelineFormatters.size())
        return Rect();
    const DateFormatter& formatter = *m_timelineFormatters[formatterIndex];
    // The text comes through the same table-and-formatter path the timeline labels use, so
    // measured and drawn texts match.
    QZChartTimelineTexts& texts = QZChartTimelineTexts::forContext(m_timelineContext);
    return measureText(QZChartTimelineTexts::text(texts.tableForFormatter(formatter), formatter, date),
                       preferences()->horizontalAxisLabelTextAttributes());
}

bool QZChartHorizontalAxis::doesAxisSize(const Size& size, const Size& availableSize)
{
    // Example: an available height of 300 gives trunc(125) = 125, so a combined height of 124.9
    // fits and 125 does not.
    return size.height() < std::trunc(availableSize.height() / 2.4);
}

void QZChartHorizontalAxis::resetSpaceReserve()
{
    setSpaceReserveLeft(0.0);
    setSpaceReserveRight(0.0);
    setSpaceReserveTop(0.0);
    setSpaceReserveBottom(0.0);
}

// The label row is sized from the first and last labels. The section row is added only if both
// rows together still pass doesAxisSize; otherwise sections are switched off for this pass.
void QZChartHorizontalAxis::measureSpaceReserveWithAvailableSize(const Size& availableSize)
{
    m_sectionTextHeight = 0.0;
    m_showingSections = preferences()->showTimelineSections();
    const auto& attributes = preferences()->horizontalAxisLabelTextAttributes();
    double labelHeight = 0.0;
    double sectionHeight = 0.0;
    if (!series()) {
        m_showingSections = false;
    } else if (series()->useCustomTextLabelsOnXAxis()) {
        const QZChartSeries* labelled = series().get();
        // A parent with no points of its own but with sub-series borrows its labels from the first
        // sub-series.
        if (labelled->count() == 0 && labelled->hasSubSeries())
            labelled = labelled->subSeries().front().get();
        if (labelled && labelled->count() > 0) {
            const Rect first = measureText(labelled->pointsData().front()->displayName(), attributes);
            const Rect last = measureText(labelled->pointsData().back()->displayName(), attributes);
            // Labels are centred on their positions, so half of each end label's width is reserved
            // on its side, truncated: a 37-point first label reserves 18.
            setSpaceReserveLeft(std::trunc(first.width() / 2.0));
            setSpaceReserveRight(std::trunc(last.width() / 2.0));
            labelHeight = largerHeight(first.height(), last.height());
        }
    } else if (series()->isTimeline()) {
        // Formatter 0 (labels) and formatter 1 (the first section level) must exist before
        // measuring; otherwise measureTimelineDate yields empty rects.
        setupTimelineDateFormatters();
        // Only the start date is measured, as a sample for the label and section widths.
        const platform::Date start(series()->unitStartValue());
        const Rect label = measureTimelineDate(start, 0);
        labelHeight = label.height();
        if (m_showingSections) {
            // The years type has no formatter 1, so its section height stays 0 while sections may
            // still count as shown.
            if (series()->timelineType() != kYearsTimelineType)
                m_sectionTextHeight = measureTimelineDate(start, 1).height() + kSectionRowGap;
            if (doesAxisSize(Size(0.0, labelHeight + m_sectionTextHeight), availableSize)) {
                sectionHeight = m_sectionTextHeight;
            } else {
                m_showingSections = false;
                m_sectionTextHeight = 0.0;
            }
        }
        setSpaceReserveLeft(label.width() / 2.0);
        setSpaceReserveRight(label.width() / 2.0);
    } else {
        // The axis's start and end values are measured as the widest extent the numeric labels
        // reach.
        const Rect startLabel = measureLabel(startValue(), series()->xValueType(), attributes);
        const Rect endLabel = measureLabel(endValue(), series()->xValueType(), attributes);
        setSpaceReserveLeft(startLabel.width() / 2.0);
        setSpaceReserveRight(endLabel.width() / 2.0);
        labelHeight = largerHeight(startLabel.height(), endLabel.height());
        // Only the first section's name is measured, as the sample for the section row's height.
        if (!series()->sections().empty() && series()->sections().front()) {
            m_sectionTextHeight = measureText(series()->sections().front()->name, attributes).height() + kSectionRowGap;
            if (doesAxisSize(Size(0.0, startLabel.height() + m_sectionTextHeight), availableSize)) {
                sectionHeight = m_sectionTextHeight;
            } else {
                m_showingSections = false;
                m_sectionTextHeight = 0.0;
            }
        }
    }
    // A NaN height becomes 0 so that the axis height stays finite.
    m_labelHeight = std::isnan(labelHeight) ? 0.0 : labelHeight;
    const double height = m_labelHeight + sectionHeight;
    // textSize is four times the combined row height. Top and bottom reserves are cleared, so this
    // axis reserves only side room.
    setTextSize(4.0 * height);
    setSpaceReserveTop(0.0);
    setSpaceReserveBottom(0.0);
    // A fixed 13 is added and the sum is rounded up: a combined height of 14.3 gives an axis
    // height of 28.
    m_height = std::ceil(height + 13.0);
}

void QZChartHorizontalAxis::buildLabelsForRect(const Rect& rect)
{
    // The cached section level belongs to the previous labelled width, so every rebuild drops it.
    m_cachedSectionLevel.reset();
    if (!series()) {
        entries().clear();
        return;
    }
    if (series()->useCustomTextLabelsOnXAxis()) {
        buildAndMeasurePointsDefinedLabels(rect);
    } else if (series()->isTimeline()) {
        buildAndMeasureTimeline(rect);
    } else {
        buildAndMeasureLabelsDynamic(rect);
        // Section entries are built only for numeric axes whose space pass kept sections on;
        // timeline bands use each entry's own sectionTexts.
        if (m_showingSections && !series()->sections().empty())
            buildAndMeasureSectionEntries(rect);
    }
}

QString QZChartHorizontalAxis::entryText(const QZChartAxisEntry& entry) const
{
    // A set text wins, and an entry with neither a text nor a number returns its null text.
    // Numbers are formatted for the series' x value type, or for type 0 without a series.
    if (!entry.text().isNull() || !entry.number())
        return entry.text();
    return preferences()->numberFormatter()->numberTextForValueType(*entry.number(),
                                                                    series() ? series()->xValueType() : 0);
}

double QZChartHorizontalAxis::textWidth(const QString& text) const
{
    return measureText(text, preferences()->horizontalAxisLabelTextAttributes()).width();
}

double QZChartHorizontalAxis::zeroTextWidth() const
{
    // The width of a formatted zero serves as the minimum gap between timeline labels.
    return measureLabel(0.0, series() ? series()->xValueType() : 0, preferences()->horizontalAxisLabelTextAttributes())
        .width();
}

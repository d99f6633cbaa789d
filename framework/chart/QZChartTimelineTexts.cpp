/*
 * Caches formatted date texts per thread. The cache is keyed first by the formatter's pattern and
 * styles, then by the date's seconds since the reference date. All tables are dropped when a
 * different context is requested, so texts from one context never serve another.
 */
#include "framework/chart/QZChartTimelineTexts.h"

QZChartTimelineTexts& QZChartTimelineTexts::forContext(const platform::DateFormatter::Context& context)
{
    thread_local QZChartTimelineTexts texts;
    if (!(texts.m_context == context)) {
        texts.m_context = context;
        texts.m_tables.clear();
    }
    return texts;
}

QZChartTimelineTexts::Table& QZChartTimelineTexts::tableForFormatter(const platform::DateFormatter& formatter)
{
    // A pattern of its own, or the styles it follows.
    const QString key = QStringLiteral("%1\n%2\n%3")
                            .arg(formatter.dateFormat())
                            .arg(int(formatter.dateStyle()))
                            .arg(int(formatter.timeStyle()));
    return m_tables[key];
}

QString QZChartTimelineTexts::text(Table& table, const platform::DateFormatter& formatter, platform::Date date)
{
    const double key = date.timeIntervalSinceReferenceDate();
    if (const auto found = table.constFind(key); found != table.constEnd())
        return *found;
    // Clearing the whole table at the limit keeps it bounded; dates requested afterwards are
    // formatted again.
    if (table.size() >= kMaximumTextsPerFormatter)
        table.clear();
    return *table.insert(key, formatter.stringFromDate(date));
}

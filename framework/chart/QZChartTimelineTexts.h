#pragma once

#include "platform/core/DateFormatter.h"

#include <QHash>
#include <QString>

#include <unordered_map>

// The texts of timeline dates by formatter pattern. A history chart formats every point once per
// section level at each rebuild, thousands of ICU calls for a few years of weeks that come out
// the same every time: the texts are kept per thread, for the locale and zone their formatters
// were made under, and start again when those change.
class QZChartTimelineTexts {
public:
    using Table = QHash<double, QString>;

    // The calling thread's texts for formatters made under `context`.
    static QZChartTimelineTexts& forContext(const platform::DateFormatter::Context& context);

    // The table of one formatter, valid until the next call of forContext.
    Table& tableForFormatter(const platform::DateFormatter& formatter);
    // The formatter's text of `date`, made on the first request.
    static QString text(Table& table, const platform::DateFormatter& formatter, platform::Date date);

private:
    // A table past this is started again, so that a long-running process does not keep every date.
    static constexpr qsizetype kMaximumTextsPerFormatter = 1 << 15;

    platform::DateFormatter::Context m_context;
    std::unordered_map<QString, Table> m_tables;
};

#pragma once

#include "platform/core/Date.h"

#include <QMetaType>

// A span of instants from `from` to `to`; with excludesEnd `to` is the first instant after it.
// Ranges are replaced by their owners, never edited in place, and know nothing of calendars.
class QZCalendarDateRange {
public:
    QZCalendarDateRange() = default;
    static QZCalendarDateRange dateRange(platform::Date from, platform::Date to, bool excludingEnd = false)
    {
        QZCalendarDateRange range;
        range.m_from = from;
        range.m_to = to;
        range.m_excludesEnd = excludingEnd;
        return range;
    }

    platform::Date from() const { return m_from; }
    void setFrom(platform::Date date) { m_from = date; }
    platform::Date to() const { return m_to; }
    void setTo(platform::Date date) { m_to = date; }
    bool excludesEnd() const { return m_excludesEnd; }
    void setExcludesEnd(bool excludes) { m_excludesEnd = excludes; }

    bool containsDate(platform::Date date) const;
    // The date is exactly `from` or `to`, whether or not the range holds `to`.
    bool isBoundaryDate(platform::Date date) const;
    // Both ranges are taken as closed here: touching ends intersect.
    bool intersectsRange(const QZCalendarDateRange& other) const;
    bool containsRange(const QZCalendarDateRange& other) const;

    bool operator==(const QZCalendarDateRange&) const = default;

private:
    platform::Date m_from;
    platform::Date m_to;
    bool m_excludesEnd = false;
};

Q_DECLARE_METATYPE(QZCalendarDateRange)

#pragma once

#include <QMetaType>
#include <compare>

class QDateTime;

namespace platform {

// A point in time: seconds since 2001-01-01 00:00:00 UTC, the reference date of
// every archived date.
class Date {
public:
    static constexpr double kReferenceDateUnixTime = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : m_seconds(secondsSinceReferenceDate) {}

    // Reads the current platform clock, so tests that install a manual clock see its time.
    static Date now();
    static constexpr Date fromUnixTime(double seconds) { return Date(seconds - kReferenceDateUnixTime); }
    static Date fromDateTime(const QDateTime& dateTime);
    static constexpr Date distantPast() { return Date(-63114076800.0); }
    static constexpr Date distantFuture() { return Date(63113904000.0); }

    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds; }
    constexpr double timeIntervalSince1970() const { return m_seconds + kReferenceDateUnixTime; }
    constexpr double timeIntervalSinceDate(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    // UTC date and time with millisecond precision.
    QDateTime toDateTime() const;

    constexpr auto operator<=>(const Date&) const = default;
    constexpr bool operator==(const Date&) const = default;

private:
    double m_seconds = 0.0;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Date)

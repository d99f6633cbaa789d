/*
 * Turns GPS time stamps without a zone name into instants by reading their clock time in one
 * chosen zone. A stamp is parsed first and then checked for a trailing zone name, and only an
 * unnamed stamp is shifted. The offset comes from a fixed value or from a cached span of the zone.
 */
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLValues.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace SuuntoImport {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isZoneStop(char c)
{
    return c == '+' || c == '-' || (c >= 'A' && c <= 'Z');
}

// Whether the stamp ends in a zone name (not "Z", not a numeric offset): such a stamp keeps its
// own zone, as the general parser reads it.
bool hasNamedZone(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    while (i < n && text[i] != 'T' && text[i] != ' ')
        ++i;
    if (i >= n)
        return false;
    ++i;
    while (i < n && isSpace(text[i]))
        ++i;
    // This skips the clock digits up to a fraction, a sign or a capital letter. "10:00:00 CEST"
    // stops at 'C' and counts as named, but "10:00:00Z" and "10:00:00+02:00" do not.
    while (i < n && text[i] != '.' && !isZoneStop(text[i]))
        ++i;
    if (i < n && text[i] == '.')
        while (i < n && !isZoneStop(text[i]))
            ++i;
    size_t end = n;
    while (end > i && isSpace(text[end - 1]))
        --end;
    const std::string_view zone = text.substr(i, end - i);
    return !zone.empty() && zone[0] != '+' && zone[0] != '-' && zone != "Z";
}

} // namespace

LocalZone::LocalZone() : LocalZone(QTimeZone::systemTimeZone()) {}

LocalZone::LocalZone(QTimeZone zone) : m_zone(std::move(zone))
{
    // A zone without transitions has its offset taken once, here, at construction time. Other
    // zones look the offset up per time in offsetAt.
    if (m_zone.isValid() && !m_zone.hasTransitions())
        m_fixedOffset = m_zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
}

int LocalZone::offsetAt(double unixSeconds)
{
    if (m_fixedOffset)
        return *m_fixedOffset;
    // The span starts empty (start 1, end 0), so the first call always looks up. A span runs from
    // the time that caused the lookup to the next transition, so an earlier time looks up again.
    if (unixSeconds >= m_spanStart && unixSeconds < m_spanEnd)
        return m_spanOffset;
    // Far outside any calendar the zone knows (and beyond what milliseconds hold): today's offset.
    if (!(std::abs(unixSeconds) < 1e15))
        return m_zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(unixSeconds * 1000)), Qt::UTC);
    m_spanOffset = m_zone.offsetFromUtc(at);
    m_spanStart = unixSeconds;
    const QTimeZone::OffsetData next = m_zone.nextTransition(at);
    m_spanEnd = next.atUtc.isValid() ? double(next.atUtc.toMSecsSinceEpoch()) / 1000
                                     : std::numeric_limits<double>::infinity();
    return m_spanOffset;
}

std::optional<platform::Date> LocalZone::dateFromLocalText(std::string_view text)
{
    if (!text.data())
        return std::nullopt;
    const std::optional<platform::Date> date = XMLImport::dateFromGPSText(text);
    if (!date || hasNamedZone(text))
        return date;
    const int offset = offsetAt(date->timeIntervalSince1970());
    // The offset is taken at the parsed instant and subtracted, so an offset of 7200 moves the
    // instant two hours earlier.
    return offset != 0 ? date->addingTimeInterval(-offset) : date;
}

std::optional<platform::Date> LocalZone::dateFromLocalText(const QString& text)
{
    // A null text gives no value, but an empty non-null text is still passed on to the parser.
    if (text.isNull())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    return dateFromLocalText(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace SuuntoImport

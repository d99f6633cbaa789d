/*
 * Holds one populated place: its name, its country code, its coordinate, its GeoNames id and an
 * index into a list of timezone names. Everything except the country code is fixed at
 * construction, and setCountryCode lets a shared country code object be attached later.
 */
#pragma once

#include "framework/map/QZMapCoordinate.h"

#include <cstdint>
#include <limits>

class QZMapCountryCode;

// A populated place of the place index.
class QZMapCity {
public:
    // Used when the row had no timezone column; the largest int64 value can never be an index that
    // was handed out.
    static constexpr std::int64_t kNoTimezone = std::numeric_limits<std::int64_t>::max();

    QZMapCity(QString name, std::shared_ptr<QZMapCountryCode> countryCode, Ref<QZMapCoordinate> coordinate,
              std::int64_t geonameId, std::int64_t timezoneIndex);
    static Ref<QZMapCity> cityWithName(QString name, std::shared_ptr<QZMapCountryCode> countryCode,
                                       Ref<QZMapCoordinate> coordinate, std::int64_t geonameId,
                                       std::int64_t timezoneIndex);

    const QString& name() const { return m_name; }
    // Set while resources are built; absent after reading.
    const std::shared_ptr<QZMapCountryCode>& countryCode() const { return m_countryCode; }
    void setCountryCode(std::shared_ptr<QZMapCountryCode> code) { m_countryCode = std::move(code); }
    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    // Taken from the first column of the GeoNames row and also used as the key of the city index's
    // id table.
    std::int64_t geonameId() const { return m_geonameId; }
    // Either the value the country index returned when the zone name was added, or kNoTimezone.
    std::int64_t timezoneIndex() const { return m_timezoneIndex; }

private:
    QString m_name;
    std::shared_ptr<QZMapCountryCode> m_countryCode;
    Ref<QZMapCoordinate> m_coordinate;
    std::int64_t m_geonameId;
    std::int64_t m_timezoneIndex;
};

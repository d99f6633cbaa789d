/*
 * Builds cities: the constructor moves the name, country code and coordinate into the object and
 * keeps the GeoNames id and timezone index as given. cityWithName passes the same arguments to
 * make_shared and returns the result as a Ref.
 */
#include "framework/map/QZMapCity.h"

#include "framework/map/QZMapCountryCode.h"

QZMapCity::QZMapCity(QString name, std::shared_ptr<QZMapCountryCode> countryCode,
                     Ref<QZMapCoordinate> coordinate, std::int64_t geonameId, std::int64_t timezoneIndex)
    : m_name(std::move(name))
    , m_countryCode(std::move(countryCode))
    , m_coordinate(std::move(coordinate))
    , m_geonameId(geonameId)
    , m_timezoneIndex(timezoneIndex)
{
}

Ref<QZMapCity> QZMapCity::cityWithName(QString name, std::shared_ptr<QZMapCountryCode> countryCode,
                                       Ref<QZMapCoordinate> coordinate, std::int64_t geonameId,
                                       std::int64_t timezoneIndex)
{
    return std::make_shared<QZMapCity>(std::move(name), std::move(countryCode), std::move(coordinate),
                                       geonameId, timezoneIndex);
}

/*
 * Converts between the model's value coordinates and boxes and the map framework's shared objects.
 * Toward the map, a coordinate that is not valid (missing or ignored) becomes null, and a box
 * becomes null if either of its corners does. Back from the map, a point's single altitude fills
 * both altitude fields, and a null corner becomes a default, all-zero coordinate.
 */
#include "src/core/model/GeoCoordinateMapConversion.h"

#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapExtents.h"

std::shared_ptr<QZMapCoordinate> mapCoordinate(const GeoCoordinate& coordinate)
{
    if (!coordinate.isValid())
        return nullptr;
    // The raw altitude and the ignored flag are dropped, so geoCoordinate(*mapCoordinate(c)) has
    // an altitudeRaw equal to c's corrected altitude.
    return QZMapCoordinate::mapCoordinateWithLatitude(coordinate.latitude(), coordinate.longitude(),
                                                      coordinate.altitude());
}

GeoCoordinate geoCoordinate(const QZMapCoordinate& coordinate)
{
    return GeoCoordinate::geoCoordinateWithLatitude(coordinate.latitude(), coordinate.longitude(),
                                                    coordinate.altitude());
}

std::shared_ptr<QZMapExtents> mapExtents(const GeoMapExtents& extents)
{
    auto southWest = mapCoordinate(extents.southWest());
    auto northEast = mapCoordinate(extents.northEast());
    if (!southWest || !northEast)
        return nullptr;
    return QZMapExtents::mapExtentsWithSouthWest(std::move(southWest), std::move(northEast));
}

GeoMapExtents geoMapExtents(const QZMapExtents& extents)
{
    const auto corner = [](const std::shared_ptr<QZMapCoordinate>& point) {
        return point ? geoCoordinate(*point) : GeoCoordinate();
    };
    return GeoMapExtents(corner(extents.southWest()), corner(extents.northEast()));
}

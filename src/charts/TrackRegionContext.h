#pragma once

#include "framework/map/QZMapCoordinate.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <optional>

class QZMapCountryCode;
class QZMapCountryIndex;

// The region path of a place for a sentence: "city, division, country", "division, country" or
// the country alone; none without a country.
std::optional<QString> trackRegionDisplayName(const std::optional<QString>& city,
                                              const std::optional<QString>& division,
                                              const QZMapCountryCode* country);

// What the map area tells about a clicked coordinate: the coordinate, the window frame when
// given, and the country, division, nearest city, display name and status text where the
// index knows them. With `coordinateStatusText` the status text is the coordinate itself.
// The keys are those of the track manager's region context.
QVariantMap trackRegionContextInfo(QZMapCountryIndex* index, const Ref<QZMapCoordinate>& coordinate,
                                   bool coordinateStatusText, const std::optional<QRectF>& windowFrame);

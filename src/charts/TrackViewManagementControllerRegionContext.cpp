// What the map area tells about a clicked coordinate (country, division, nearest city, window
// frame), and the region handed to activities without a track.
#include "src/charts/TrackViewManagementController.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapCountryIndex.h"
#include "framework/map/QZMapView.h"
#include "src/charts/TrackRegionContext.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoCoordinateMapConversion.h"

namespace {
// Half the side of the square a popover anchors on around a clicked point.
constexpr double kRegionContextFrameInset = 15.0;
} // namespace

// Passes city, division and country straight to trackRegionDisplayName.
std::optional<QString> TrackViewManagementController::contextRegionDisplayNameWithCity(
    const std::optional<QString>& city, const std::optional<QString>& division, const QZMapCountryCode* country)
{
    return trackRegionDisplayName(city, division, country);
}

QVariantMap TrackViewManagementController::regionInformationContextInfoForCoordinate(
    const Ref<QZMapCoordinate>& coordinate, bool coordinateStatusText, const std::optional<QPointF>& pointInView) const
{
    // The window frame stays empty when no point in the view is given.
    std::optional<QRectF> windowFrame;
    if (pointInView) {
        // Without a map view the point is used as it is. Example: a point that converts to (100,
        // 40) gives the frame (85, 25, 30, 30).
        const QPointF inWindow = m_mapView ? m_mapView->convertPointToView(*pointInView, nullptr) : *pointInView;
        windowFrame = QRectF(inWindow.x() - kRegionContextFrameInset, inWindow.y() - kRegionContextFrameInset,
                             2.0 * kRegionContextFrameInset, 2.0 * kRegionContextFrameInset);
    }
    return trackRegionContextInfo(QZMapCountryIndex::sharedIndex(), coordinate, coordinateStatusText, windowFrame);
}

QVariantMap TrackViewManagementController::prepareContextInfoForCoordinate(const Ref<QZMapCoordinate>& coordinate) const
{
    std::optional<QPointF> point;
    if (coordinate && m_mapView && m_mapView->controller()) {
        const QZMap& map = m_mapView->controller()->map();
        // The device point is limited to the content layout rect, so a coordinate outside the
        // visible content still yields a point inside it.
        point = map.limitDevicePointToContentLayoutRect(map.devicePointForCoordinate(*coordinate));
    }
    // The prepared info never asks for coordinate status text.
    return regionInformationContextInfoForCoordinate(coordinate, false, point);
}

void TrackViewManagementController::setActivitiesRegionInfo(const ActivityList& activities, const QVariantMap& context)
{
    // A key absent from the context gives nullopt rather than an empty string.
    const auto text = [&context](const QString& key) {
        const QVariant value = context.value(key);
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    const auto coordinate = context.value(kTrackViewManagementControllerCoordinateContextInfoKey).value<Ref<QZMapCoordinate>>();
    for (const ActivityRef& activity : activities) {
        if (!activity)
            continue;
        activity->setRegionInfoCountryCode(text(kTrackViewManagementControllerRegionCountryCodeContextInfoKey));
        activity->setRegionInfoDivision(text(kTrackViewManagementControllerRegionDivisionContextInfoKey));
        activity->setRegionInfoCity(text(kTrackViewManagementControllerRegionCityContextInfoKey));
        // Start and end locations change only when the context carries a coordinate; the three
        // region fields are set in every case.
        if (coordinate)
            activity->updateStartEndLocationForTrackLessActivity(geoCoordinate(*coordinate));
    }
}

#pragma once

#include "framework/map/QZMapCoordinate.h"
#include "platform/core/Ref.h"

#include <QList>

class Activity;
class TarvikSegmentMatchInfo;
class TrackViewController;

namespace platform {
class MenuItem;
}

// The window that hosts the map panel: filters or selects activities when places are clicked,
// lists the places of its filter, edits segments and validates the map's menu items.
class TrackViewControllerDelegate {
public:
    using ActivityList = QList<platform::Ref<Activity>>;
    virtual ~TrackViewControllerDelegate() = default;
    virtual void trackViewControllerRequestsFilterForActivities(TrackViewController& controller,
                                                                const ActivityList& activities) = 0;
    virtual void trackViewControllerRequestsSelectionForActivities(TrackViewController& controller,
                                                                   const ActivityList& activities) = 0;
    virtual void trackViewControllerWantsPlacesForActiveFilter(TrackViewController& controller) = 0;
    virtual void trackViewControllerWantsToEditSegmentEndingAtCoordinate(
        TrackViewController& controller, const Ref<QZMapCoordinate>& coordinate,
        const platform::Ref<TarvikSegmentMatchInfo>& matchInfo) = 0;
    virtual bool trackViewControllerWantsToValidateMenuItem(TrackViewController& controller,
                                                            const platform::MenuItem& item) = 0;
};

// The action the map panel sends up the responder chain when Option-clicking the map: the
// receiver opens the weather of the point, anchored by the panel's context information.
inline const QString kTrackViewControllerShowCurrentCoordinateWeatherAction =
    QStringLiteral("showCurrentCoordinateWeather:");

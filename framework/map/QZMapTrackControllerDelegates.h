#pragma once

#include "framework/controls/QZMarkerMetricsDrawer.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapTrackSelection.h"
#include "platform/ui/Cursor.h"

#include <QString>
#include <optional>
#include <vector>

class QZMapTrackController;
class QZMapMultilineMetricMarker;
namespace platform {
class Event;
}

// Told about the user's and the application's changes of a track's selections; the application
// mirrors them into its charts. The first argument is always the sending track controller.
class QZMapTrackControllerSelectionDelegate {
public:
    virtual ~QZMapTrackControllerSelectionDelegate() = default;
    virtual void trackControllerWillRemoveSelection(QZMapTrackController& controller,
                                                    const QZMapTrackSelectionRef& selection) = 0;
    virtual void trackControllerWillRemoveSelections(QZMapTrackController& controller,
                                                     const std::vector<QZMapTrackSelectionRef>& selections) = 0;
    virtual void trackControllerDidAddSelection(QZMapTrackController& controller,
                                                const QZMapTrackSelectionRef& selection) = 0;
    virtual void trackControllerDidUpdateSelection(QZMapTrackController& controller,
                                                   const QZMapTrackSelectionRef& selection) = 0;
    // Null when the press hit neither a selection end nor a track coordinate.
    virtual void trackControllerStartedDraggingSelection(QZMapTrackController& controller,
                                                         const QZMapTrackSelectionRef& selection) = 0;
    virtual void trackControllerDidEndDraggingSelection(QZMapTrackController& controller) = 0;
};

// The source of the metric markers' texts and the receiver of clicks on them.
class QZMapTrackControllerMarkerDelegate {
public:
    virtual ~QZMapTrackControllerMarkerDelegate() = default;
    virtual std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForMarker(QZMapTrackController& controller,
                                                                                QZMapMultilineMetricMarker& marker,
                                                                                const Ref<QZMapCoordinate>& coordinate) = 0;
    virtual std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForSelection(
        QZMapTrackController& controller, const QZMapTrackSelectionRef& selection) = 0;
    // The text of the placeholder of a track too small to draw.
    virtual QString trackControllerNeedsPlaceholderText(QZMapTrackController& controller) = 0;
    virtual void trackControllerDidClickOnMetricsMarker(QZMapTrackController& controller,
                                                        QZMapMultilineMetricMarker& marker,
                                                        const Ref<QZMapCoordinate>& coordinate,
                                                        const platform::Event& event) = 0;
    virtual void trackControllerDidTearOffMetrics(QZMapTrackController& controller, QZMapMultilineMetricMarker& marker,
                                                  const Ref<QZMapCoordinate>& coordinate,
                                                  const platform::Event& event) = 0;
};

// Told about the editing of a track's coordinates.
class QZMapTrackControllerEditorDelegate {
public:
    virtual ~QZMapTrackControllerEditorDelegate() = default;
    // The moved coordinates, with their new latitude and longitude.
    virtual void trackControllerDidMoveCoordinates(QZMapTrackController& controller,
                                                   const std::vector<Ref<QZMapCoordinate>>& coordinates) = 0;
    // All selected coordinates, in no order.
    virtual void trackControllerDidSelectCoordinates(QZMapTrackController& controller,
                                                     const std::vector<Ref<QZMapCoordinate>>& coordinates) = 0;
};

// What a track controller needs of the map controller that owns it: only setting the cursor.
class QZMapTrackControllerOwner {
public:
    virtual ~QZMapTrackControllerOwner() = default;
    virtual void trackControllerSetCursor(const platform::Cursor& cursor) = 0;
};

Q_DECLARE_METATYPE(QZMapTrackSelectionRef)
Q_DECLARE_METATYPE(Ref<QZMapCoordinate>)

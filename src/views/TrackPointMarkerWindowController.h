#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/core/model/TrackPointMarker.h"

#include <array>
#include <memory>

namespace platform {
class Button;
class ObjectController;
class TextField;
} // namespace platform

// The editor of one user marker on a track ("TrackPointMarkerDetails"): its title and which
// figures it shows. Edits go to the marker at once; Escape discards the field being edited.
class TrackPointMarkerViewController : public QZShapeWindowViewController {
    PLATFORM_ACTION_TABLE
public:
    TrackPointMarkerViewController();
    ~TrackPointMarkerViewController() override;

    const platform::Ref<TrackPointMarker>& marker() const { return m_marker; }
    void setMarker(const platform::Ref<TrackPointMarker>& marker);
    const std::shared_ptr<platform::ObjectController>& markerController() const { return m_markerController; }
    // The track index and the map rectangle are the opener's business.
    void editTrackPointMarker(const platform::Ref<TrackPointMarker>& marker, qint64 trackIndex, const QRectF& mapLocation);

    void disconnectObject() override;
    void cancelEdits() override;
    void doneEdit(const platform::ActionArgument& sender = nullptr);

    platform::TextField* titleField() const { return m_titleField; }
    platform::Button* switchButton(TrackPointMarker::Switch which) const { return m_switchButtons[which]; }
    platform::Button* doneButton() const { return m_doneButton; }

protected:
    void loadView() override;

private:
    platform::Ref<TrackPointMarker> m_marker;
    std::shared_ptr<platform::ObjectController> m_markerController;
    platform::TextField* m_titleField = nullptr;
    std::array<platform::Button*, TrackPointMarker::kSwitchCount> m_switchButtons{};
    platform::Button* m_doneButton = nullptr;
};

// The marker editor's popover.
class TrackPointMarkerWindowController : public QZShapeWindowController {
public:
    TrackPointMarkerWindowController(const platform::Ref<TrackPointMarker>& marker, qint64 trackIndex,
                                     const QRectF& mapLocation, platform::Window* parentWindow = nullptr,
                                     const QRectF& anchorFrame = QRectF());
    TrackPointMarkerViewController* markerViewController() const;
};

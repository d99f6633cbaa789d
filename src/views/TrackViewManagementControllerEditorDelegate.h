#pragma once

#include "platform/core/IndexSet.h"

class TrackViewCoordinateEditingSource;

// The track editor's side of the map: told which track indexes the user selected on the map,
// so that it selects the same rows (without posting its own selection back).
class TrackViewManagementControllerEditorDelegate {
public:
    virtual ~TrackViewManagementControllerEditorDelegate() = default;
    virtual void trackViewManagementControllerDidChangeCoordinateSelection(TrackViewCoordinateEditingSource& controller,
                                                                           const platform::IndexSet& trackIndexes) = 0;
};

// What the track editor may ask of the map's track manager without linking it: whether a change
// of the track comes from the map itself.
class TrackViewCoordinateEditingSource {
public:
    virtual ~TrackViewCoordinateEditingSource() = default;
    virtual bool isApplyingCoordinateChanges() const = 0;
};

#pragma once

class QZMap;

// What a map tells its owner (the map controller) of every change. A bounds change arrives as
// will-update, changed (after the tiles were updated) and did-update, always paired.
class QZMapUpdateDelegate {
public:
    virtual ~QZMapUpdateDelegate() = default;
    // Before new pixel bounds are stored.
    virtual void mapWillUpdateBounds(QZMap& map) = 0;
    // The last message of a bounds change.
    virtual void mapDidUpdateBounds(QZMap& map) = 0;
    virtual void mapDidChangePixelBounds(QZMap& map, bool originChanged, bool sizeChanged) = 0;
    virtual void mapDidChangeContentLayoutRect(QZMap& map) = 0;
    // Before any bounds change of the same step.
    virtual void mapDidChangeZoom(QZMap& map) = 0;
    // Performance mode 2 for zooms and fits, 1 for pans; not before the follow-on autozoom steps.
    virtual void mapAnimationWillStart(QZMap& map, int performanceMode) = 0;
    // When a zoom, fit or pan animation ended by itself; once at the end of an autozoom sequence.
    virtual void mapAnimationDidEnd(QZMap& map) = 0;
};

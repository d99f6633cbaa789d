/*
 * Records each callback that a QZMapTrackController makes, so a test can check a whole interaction
 * against one expected list of strings. MapTrackEventFixture::makeStraightTrack builds the
 * controller with MapTrackEventLog filling every delegate slot. The down, drag, up, move, key and
 * flags helpers wrap points and modifier masks in platform events and pass them to the
 * controller's respond methods. Each callback appends one line to the shared log, and take()
 * returns it and clears it between steps. Every helper dereferences controller, so
 * makeStraightTrack must run first.
 */
#pragma once

// A track controller driven by scripted mouse and key events, with every delegate message of
// its three protocols written to one log: selections as "start-end", coordinates as their
// indexes in the track, in track order.

#include "MapTrackFixture.h"

#include "platform/ui/Event.h"

#include <algorithm>
#include <utility>

namespace tarvik::test {

// Stands in for the owner and for all three delegate protocols at once. The metric answers are
// fixed and the placeholder text is empty, so only the logged order of messages varies between
// runs.
class MapTrackEventLog : public QZMapTrackControllerOwner,
                         public QZMapTrackControllerSelectionDelegate,
                         public QZMapTrackControllerMarkerDelegate,
                         public QZMapTrackControllerEditorDelegate {
public:
    // Keeps just the cursor's name, so tests compare names such as "pointingHand" or
    // "disappearingItem".
    void trackControllerSetCursor(const platform::Cursor& cursor) override { cursor_ = cursor.name(); }

    void trackControllerWillRemoveSelection(QZMapTrackController&, const QZMapTrackSelectionRef& s) override
    {
        log << QStringLiteral("willRemove ") + range(s);
    }
    // Joins the ranges with spaces inside brackets, so selections 5-5 and 30-40 log as
    // "willRemoveAll [5-5 30-40]"; an empty vector logs "willRemoveAll []".
    void trackControllerWillRemoveSelections(QZMapTrackController&,
                                             const std::vector<QZMapTrackSelectionRef>& selections) override
    {
        QStringList ranges;
        for (const auto& s : selections)
            ranges << range(s);
        log << QStringLiteral("willRemoveAll [%1]").arg(ranges.join(QLatin1Char(' ')));
    }
    void trackControllerDidAddSelection(QZMapTrackController&, const QZMapTrackSelectionRef& s) override
    {
        log << QStringLiteral("didAdd ") + range(s);
    }
    void trackControllerDidUpdateSelection(QZMapTrackController&, const QZMapTrackSelectionRef& s) override
    {
        log << QStringLiteral("didUpdate ") + range(s);
    }
    void trackControllerStartedDraggingSelection(QZMapTrackController&, const QZMapTrackSelectionRef& s) override
    {
        // A null selection, as after a press off the track or on a bubble, is written as "nil"
        // rather than dereferenced by range().
        log << QStringLiteral("startedDragging ") + (s ? range(s) : QStringLiteral("nil"));
    }
    void trackControllerDidEndDraggingSelection(QZMapTrackController&) override
    {
        log << QStringLiteral("didEndDragging");
    }

    // One fixed row for every coordinate, so a point bubble always has content to lay out.
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForMarker(QZMapTrackController&,
                                                                        QZMapMultilineMetricMarker&,
                                                                        const Ref<QZMapCoordinate>&) override
    {
        return QZMarkerMetrics{MapMetricRows::row(QStringLiteral("12.3 km"))};
    }
    // Two fixed rows, so a selection's bubble is taller than a point bubble.
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForSelection(QZMapTrackController&,
                                                                           const QZMapTrackSelectionRef&) override
    {
        return QZMarkerMetrics{MapMetricRows::row(QStringLiteral("1:02:03")),
                               MapMetricRows::row(QStringLiteral("4.56 km"))};
    }
    QString trackControllerNeedsPlaceholderText(QZMapTrackController&) override { return QString(); }
    // The single coordinate goes through the same index formatter as the move and select messages,
    // so it logs as "[15]".
    void trackControllerDidClickOnMetricsMarker(QZMapTrackController& c, QZMapMultilineMetricMarker&,
                                                const Ref<QZMapCoordinate>& coordinate, const platform::Event&) override
    {
        log << QStringLiteral("didClickOnMetrics ") + indexes(c, {coordinate});
    }
    void trackControllerDidTearOffMetrics(QZMapTrackController& c, QZMapMultilineMetricMarker&,
                                          const Ref<QZMapCoordinate>& coordinate, const platform::Event&) override
    {
        log << QStringLiteral("didTearOffMetrics ") + indexes(c, {coordinate});
    }

    void trackControllerDidMoveCoordinates(QZMapTrackController& c,
                                           const std::vector<Ref<QZMapCoordinate>>& coordinates) override
    {
        log << QStringLiteral("didMove ") + indexes(c, coordinates);
    }
    void trackControllerDidSelectCoordinates(QZMapTrackController& c,
                                             const std::vector<Ref<QZMapCoordinate>>& coordinates) override
    {
        log << QStringLiteral("didSelect ") + indexes(c, coordinates);
    }

    // Takes the log written so far.
    QStringList take() { return std::exchange(log, {}); }

    // Public, so a test can read the log without clearing it. take() both reads and clears it.
    QStringList log;
    QString cursor_;

private:
    // Prints the indexes as stored, so a start that was dragged past its end shows as "35-30", not
    // reordered.
    static QString range(const QZMapTrackSelectionRef& s)
    {
        return QStringLiteral("%1-%2").arg(s->startIndex()).arg(s->endIndex());
    }
    // Turns coordinates into their positions in the controller's current track. A coordinate that
    // is no longer in that track becomes -1. The results are sorted and duplicates are kept, so
    // {c[30], c[5]} gives "[5,30]" and an empty list gives "[]".
    static QString indexes(QZMapTrackController& c, const std::vector<Ref<QZMapCoordinate>>& coordinates)
    {
        std::vector<qint64> found;
        for (const auto& coordinate : coordinates) {
            // Reads the track through the controller rather than the fixture's pointer, so after
            // replaceCoordinates the indexes refer to the replacement track.
            const auto& track = *c.track();
            const auto it = std::find(track.begin(), track.end(), coordinate);
            found.push_back(it == track.end() ? -1 : qint64(it - track.begin()));
        }
        // Sorting makes the text independent of the order in which the controller lists the
        // coordinates.
        std::sort(found.begin(), found.end());
        QStringList texts;
        for (const qint64 index : found)
            texts << QString::number(index);
        return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
};

class MapTrackEventFixture : public MapTrackFixture {
protected:
    // One object serves as the owner and as every delegate passed by makeStraightTrack.
    MapTrackEventLog events;

    // A straight track along y = 300 from x = 100, one point every 10 points, its map points
    // pinned to whole points after placement so that distances come out exact.
    QZMapTrackController& makeStraightTrack(int points = 61)
    {
        // Point i sits at x = 100 + 10·i. With the default of 61 points the track runs from x =
        // 100 to x = 700, inside the 800-wide view.
        for (int i = 0; i < points; ++i)
            track->push_back(coordinateAtView(QPointF(100.0 + 10.0 * i, 300.0)));
        // Unlike makeController, this passes the log in the last delegate slot too, so coordinate
        // messages are recorded.
        controller = std::make_unique<QZMapTrackController>(preferences, map, &events, track, parent.get(), &events,
                                                            &events, &events);
        // The zoom-changed update places the points first, so the rounding below acts on the
        // placed map points.
        update(true);
        pinMapPoints();
        return *controller;
    }
    void pinMapPoints()
    {
        // Rounds each axis to the nearest whole point, for example 110.4 becomes 110. This keeps
        // the 10-point spacing and the test distances exact.
        for (const auto& coordinate : *track)
            coordinate->setMapPoint(QPointF(std::round(coordinate->mapPoint().x()),
                                            std::round(coordinate->mapPoint().y())));
    }
    // The index must lie inside the track. A negative index is cast to size_t and so does not give
    // -1 semantics.
    QPointF pointOf(qint64 index) const { return (*track)[size_t(index)]->mapPoint(); }

    // A flags value of 0 means no modifier keys, which is the plain press used by most tests.
    static platform::Event event(platform::EventType type, platform::EventModifierFlags flags = 0)
    {
        platform::Event e(type);
        e.setModifierFlags(flags);
        return e;
    }
    bool down(QPointF p, platform::EventModifierFlags flags = 0)
    {
        return controller->respondToClickOrTapAtPoint(p, event(platform::EventType::LeftMouseDown, flags));
    }
    void drag(QPointF p, platform::EventModifierFlags flags = 0)
    {
        controller->respondToDragToPoint(p, event(platform::EventType::LeftMouseDragged, flags));
    }
    bool up(QPointF p, platform::EventModifierFlags flags = 0)
    {
        return controller->respondToClickOrTapEndAtPoint(p, event(platform::EventType::LeftMouseUp, flags));
    }
    bool move(QPointF p, platform::EventModifierFlags flags = 0)
    {
        return controller->respondToMoveToPoint(p, event(platform::EventType::MouseMoved, flags));
    }
    // Returns only whether the press was taken. The release is sent whatever the press returned,
    // and its own result is dropped.
    bool click(QPointF p, platform::EventModifierFlags flags = 0)
    {
        const bool taken = down(p, flags);
        up(p, flags);
        return taken;
    }
    // Sets only the characters, with no modifier flags, so a key is tested apart from modifiers.
    bool key(char16_t character)
    {
        platform::Event e(platform::EventType::KeyDown);
        e.setCharacters(QString(QChar(character)));
        return controller->keyDown(e);
    }
    bool flags(platform::EventModifierFlags modifiers)
    {
        return controller->flagsChanged(event(platform::EventType::FlagsChanged, modifiers));
    }
};

} // namespace tarvik::test

#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

#include <QtGlobal>
#include <memory>

class QZMapTrackSelection;
using QZMapTrackSelectionRef = std::shared_ptr<QZMapTrackSelection>;

// One selected stretch of a map track: two indexes into the track's coordinates, not kept in
// order (a drag may carry the end before the start). Every change goes through a setter that
// tells the observers (the selection's markers follow it). Made with std::make_shared.
//
// Keys: "startIndex", "endIndex", "draggingEnd", "startHighlit", "endHighlit".
class QZMapTrackSelection : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    QZMapTrackSelection(qint64 startIndex, qint64 endIndex) : m_startIndex(startIndex), m_endIndex(endIndex) {}

    static QZMapTrackSelectionRef mapTrackSelectionWithStartIndex(qint64 startIndex, qint64 endIndex);
    // Same indexes, flags and identifier object; a copy without an identifier names itself.
    QZMapTrackSelectionRef copy() const;

    qint64 startIndex() const { return m_startIndex; }
    void setStartIndex(qint64 index) { setAndNotify(m_startIndex, index, QStringLiteral("startIndex")); }
    qint64 endIndex() const { return m_endIndex; }
    void setEndIndex(qint64 index) { setAndNotify(m_endIndex, index, QStringLiteral("endIndex")); }
    // Which end a drag moves: true the end, false the start.
    bool draggingEnd() const { return m_draggingEnd; }
    void setDraggingEnd(bool value) { setAndNotify(m_draggingEnd, value, QStringLiteral("draggingEnd")); }
    bool startHighlit() const { return m_startHighlit; }
    void setStartHighlit(bool value) { setAndNotify(m_startHighlit, value, QStringLiteral("startHighlit")); }
    bool endHighlit() const { return m_endHighlit; }
    void setEndHighlit(bool value) { setAndNotify(m_endHighlit, value, QStringLiteral("endHighlit")); }

    // The application's identifier, or this selection itself when none was given, so that a
    // selection is always found by what `identifier` answers.
    std::shared_ptr<void> identifier() const;
    void setIdentifier(std::shared_ptr<void> identifier) { m_identifier = std::move(identifier); }

    bool isStartOrEndIndex(qint64 index) const { return index == m_startIndex || index == m_endIndex; }
    // Both ends included, whichever order they are in.
    bool isIndexInside(qint64 index) const;
    // A drag that begins on the start handle moves the start; anywhere else, the end.
    void startDragAtIndex(qint64 index) { setDraggingEnd(index == m_endIndex); }
    // Moves the dragged end; false (and nothing set) when it already stands there.
    bool draggedToIndex(qint64 index);
    // Sets each index that differs; true when one changed.
    bool updateStartIndex(qint64 startIndex, qint64 endIndex);
    // The handle under the mouse; a one-point selection highlights only its end handle.
    void setHighlights(qint64 index);
    // Clears the flags that are set, leaving the others untouched.
    void resetHighlights();

private:
    qint64 m_startIndex;
    qint64 m_endIndex;
    bool m_draggingEnd = true;
    bool m_startHighlit = false;
    bool m_endHighlit = false;
    std::shared_ptr<void> m_identifier;
};

/*
 * Keeps one selected stretch of a track as two indexes plus flags. Each change goes through the
 * notifying setters, so observers follow it. The drag and highlight helpers compare an index with
 * both ends to decide which end moves or lights.
 */
#include "framework/map/QZMapTrackSelection.h"

#include <algorithm>

using platform::KeyTable;
using platform::KeyTableBuilder;

const KeyTable& QZMapTrackSelection::staticKeyTable()
{
    using S = QZMapTrackSelection;
    // Built once, on first use, and chained onto the base table, so the base keys stay reachable
    // beside these five.
    static const KeyTable table = KeyTableBuilder<S>(&Object::staticKeyTable())
                                      .property(QStringLiteral("startIndex"), &S::startIndex, &S::setStartIndex)
                                      .property(QStringLiteral("endIndex"), &S::endIndex, &S::setEndIndex)
                                      .property(QStringLiteral("draggingEnd"), &S::draggingEnd, &S::setDraggingEnd)
                                      .property(QStringLiteral("startHighlit"), &S::startHighlit, &S::setStartHighlit)
                                      .property(QStringLiteral("endHighlit"), &S::endHighlit, &S::setEndHighlit)
                                      .build();
    return table;
}

QZMapTrackSelectionRef QZMapTrackSelection::mapTrackSelectionWithStartIndex(qint64 startIndex, qint64 endIndex)
{
    return std::make_shared<QZMapTrackSelection>(startIndex, endIndex);
}

QZMapTrackSelectionRef QZMapTrackSelection::copy() const
{
    auto copied = mapTrackSelectionWithStartIndex(m_startIndex, m_endIndex);
    copied->setDraggingEnd(m_draggingEnd);
    copied->setStartHighlit(m_startHighlit);
    copied->setEndHighlit(m_endHighlit);
    // Copies the stored identifier, not identifier(). A source without one gives a copy without
    // one, and that copy then answers itself rather than the source.
    copied->setIdentifier(m_identifier);
    return copied;
}

std::shared_ptr<void> QZMapTrackSelection::identifier() const
{
    if (m_identifier)
        return m_identifier;
    // Succeeds only when a shared pointer owns this selection, such as one from
    // mapTrackSelectionWithStartIndex; the answer then shares that ownership.
    if (auto self = weak_from_this().lock())
        return std::const_pointer_cast<Object>(self);
    // Not held by a shared pointer: name it by its address without owning it.
    return std::shared_ptr<void>(std::shared_ptr<void>(), const_cast<QZMapTrackSelection*>(this));
}

bool QZMapTrackSelection::isIndexInside(qint64 index) const
{
    // Start 7 and end 3: indexes 3 through 7 are inside.
    return std::min(m_startIndex, m_endIndex) <= index && index <= std::max(m_startIndex, m_endIndex);
}

bool QZMapTrackSelection::draggedToIndex(qint64 index)
{
    if ((m_draggingEnd ? m_endIndex : m_startIndex) == index)
        return false;
    if (m_draggingEnd)
        setEndIndex(index);
    else
        setStartIndex(index);
    return true;
}

bool QZMapTrackSelection::updateStartIndex(qint64 startIndex, qint64 endIndex)
{
    bool changed = false;
    if (startIndex != m_startIndex) {
        setStartIndex(startIndex);
        changed = true;
    }
    // Each differing index is set and notified on its own, so observers of a change to both see
    // the start move before the end.
    if (endIndex != m_endIndex) {
        setEndIndex(endIndex);
        changed = true;
    }
    return changed;
}

void QZMapTrackSelection::setHighlights(qint64 index)
{
    // Start 2 and end 6: index 2 lights the start only, 6 the end only, and 5 neither. With start
    // and end both 4, index 4 lights the end only.
    setStartHighlit(index != m_endIndex && index == m_startIndex);
    setEndHighlit(index == m_endIndex);
}

void QZMapTrackSelection::resetHighlights()
{
    if (m_startHighlit)
        setStartHighlit(false);
    if (m_endHighlit)
        setEndHighlit(false);
}

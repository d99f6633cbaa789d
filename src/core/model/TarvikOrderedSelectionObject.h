#pragma once

#include <QtGlobal>
#include <limits>

// No place in an order of selection: the one value every selection order uses for it.
inline constexpr qint64 kTarvikNoSelectionOrderPosition = std::numeric_limits<qint64>::max();

// An object that keeps its place in the order in which the user selected objects
// (activities, equipment items; the window bases number the selection by it).
class TarvikOrderedSelectionObject {
public:
    static constexpr qint64 NSNotFound = kTarvikNoSelectionOrderPosition;

    virtual ~TarvikOrderedSelectionObject() = default;
    virtual qint64 selectionOrderIndex() const = 0;
    virtual void setSelectionOrderIndex(qint64 index) = 0;
};

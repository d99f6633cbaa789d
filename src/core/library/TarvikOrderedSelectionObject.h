#pragma once

#include <QtGlobal>
#include <limits>

// An object that keeps its place in the order in which the user selected objects
// (equipment items; the window bases number the selection by it).
class TarvikOrderedSelectionObject {
public:
    // No place in the order.
    static constexpr qint64 NSNotFound = std::numeric_limits<qint64>::max();

    virtual ~TarvikOrderedSelectionObject() = default;
    virtual qint64 selectionOrderIndex() const = 0;
    virtual void setSelectionOrderIndex(qint64 index) = 0;
};

#pragma once

#include <QRectF>
#include <QSizeF>

namespace platform {

// How a view follows its superview's size, with the platform's values. Y margins are named
// in the superview's coordinates: in a view that is not flipped MinY is the bottom margin.
enum AutoresizingMaskOption : unsigned {
    ViewNotSizable = 0,
    ViewMinXMargin = 1,
    ViewWidthSizable = 2,
    ViewMaxXMargin = 4,
    ViewMinYMargin = 8,
    ViewHeightSizable = 16,
    ViewMaxYMargin = 32,
};
using AutoresizingMask = unsigned;

// The frame of a view after its superview changed from `oldSize` to `newSize`: along each
// axis the change is shared by the flexible parts (the margin before, the size, the margin
// after) in proportion to their current lengths, equally when those are all zero; with no
// flexible part the frame keeps its origin and size.
QRectF autoresizedFrame(const QRectF& frame, AutoresizingMask mask, QSizeF oldSize, QSizeF newSize);

} // namespace platform

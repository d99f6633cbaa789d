/*
 * Computes a subview's new frame from its autoresizing mask by spreading the superview's size
 * change, axis by axis, over the flexible margins and size.
 */
#include "platform/ui/Autoresizing.h"

namespace platform {
namespace {

// One axis: origin and length inside a superview of `oldLength`, grown by `delta`.
void resizeAxis(double& origin, double& length, double oldLength, double delta, bool minFlexible, bool sizeFlexible,
                bool maxFlexible)
{
    const int flexible = int(minFlexible) + int(sizeFlexible) + int(maxFlexible);
    if (flexible == 0 || delta == 0.0)
        return;
    // The trailing margin is implied, so only the origin and length are updated. Example: old
    // length 100, origin 10, length 50, delta 20, with the min margin and size flexible: total is
    // 60, the origin gains 20*10/60 ≈ 3.33 and the length gains 16.67.
    const double before = origin, after = oldLength - origin - length;
    const double total = (minFlexible ? before : 0.0) + (sizeFlexible ? length : 0.0) + (maxFlexible ? after : 0.0);
    auto share = [&](bool on, double value) {
        if (!on)
            return 0.0;
        return total > 0.0 ? delta * value / total : delta / flexible;
    };
    const double originShare = share(minFlexible, before);
    const double lengthShare = share(sizeFlexible, length);
    origin += originShare;
    length += lengthShare;
}

} // namespace

QRectF autoresizedFrame(const QRectF& frame, AutoresizingMask mask, QSizeF oldSize, QSizeF newSize)
{
    double x = frame.x(), y = frame.y(), width = frame.width(), height = frame.height();
    resizeAxis(x, width, oldSize.width(), newSize.width() - oldSize.width(), mask & ViewMinXMargin, mask & ViewWidthSizable,
               mask & ViewMaxXMargin);
    resizeAxis(y, height, oldSize.height(), newSize.height() - oldSize.height(), mask & ViewMinYMargin,
               mask & ViewHeightSizable, mask & ViewMaxYMargin);
    // A shrinking superview can drive a flexible size negative, so it is clamped to zero.
    return QRectF(x, y, width < 0.0 ? 0.0 : width, height < 0.0 ? 0.0 : height);
}

} // namespace platform

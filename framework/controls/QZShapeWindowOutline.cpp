#include "framework/controls/QZShapeWindow.h"

#include <QTransform>
#include <cmath>
#include <numbers>

using platform::BezierPath;

namespace {

constexpr double kEmptyAnchorRadius = 10.0;
constexpr double kTipRadius = 3.0;
constexpr double kMinimumLength = 84.0;  // mode 1: along the anchor side
constexpr double kMinimumDepth = 54.0;   // mode 1: across it

// Every outline is built with its tab or arrow on top of the body (y up) and turned into
// place: these map the popover's coordinates to that upright frame and back.
QTransform uprightTransform(unsigned edge)
{
    switch (edge) {
    case QZMinXEdge: return QTransform(0, 1, -1, 0, 0, 0);  // (x, y) → (−y, x): the right side up
    case QZMaxXEdge: return QTransform(0, -1, 1, 0, 0, 0);  // (x, y) → (y, −x): the left side up
    case QZMaxYEdge: return QTransform(1, 0, 0, -1, 0, 0);  // the bottom up
    default: return QTransform();
    }
}

QRectF upright(const QTransform& t, const QRectF& rect)
{
    return t.mapRect(rect).normalized();
}

// A body [x0, x1] × [y0, y1] with a tab [tx0, tx1] × [y1, ty1] on its top side: tab corners of
// radius R, body corners and the concave fillets where the tab meets the body of radius r.
BezierPath tabOutline(const QRectF& body, const QRectF& tab, double R, double r)
{
    const double x0 = body.left(), x1 = body.right(), y0 = body.top(), y1 = body.bottom();
    const double tx0 = tab.left(), tx1 = tab.right(), ty1 = tab.bottom();
    BezierPath path;
    path.moveTo(QPointF(tx0 + R, ty1));
    path.appendArc(QPointF(tx0 + R, ty1 - R), R, 90, 180);
    path.appendArc(QPointF(tx0 - r, y1 + r), r, 0, 270, true);
    path.appendArc(QPointF(x0 + r, y1 - r), r, 90, 180);
    path.appendArc(QPointF(x0 + r, y0 + r), r, 180, 270);
    path.appendArc(QPointF(x1 - r, y0 + r), r, 270, 360);
    path.appendArc(QPointF(x1 - r, y1 - r), r, 0, 90);
    path.appendArc(QPointF(tx1 + r, y1 + r), r, 270, 180, true);
    path.appendArc(QPointF(tx1 - R, ty1 - R), R, 0, 90);
    path.closePath();
    return path;
}

// A body [x0, x1] × [y0, y1] with an arrow from its top side: base from baseLeft to baseRight
// at y1, apex above, the tip rounded with radius 3.
BezierPath arrowOutline(const QRectF& body, double baseLeft, double baseRight, QPointF apex, double r)
{
    const double x0 = body.left(), x1 = body.right(), y0 = body.top(), y1 = body.bottom();
    const double height = apex.y() - y1;
    const double alpha = std::atan(((baseRight - baseLeft) / 2.0) / height);
    const double degrees = alpha * 180.0 / std::numbers::pi;
    const double k = kTipRadius / std::sin(alpha);
    BezierPath path;
    path.appendArc(QPointF(apex.x(), apex.y() - k), kTipRadius, degrees, 180.0 - degrees);
    path.lineTo(QPointF(baseLeft, y1));
    path.appendArc(QPointF(x0 + r, y1 - r), r, 90, 180);
    path.appendArc(QPointF(x0 + r, y0 + r), r, 180, 270);
    path.appendArc(QPointF(x1 - r, y0 + r), r, 270, 360);
    path.appendArc(QPointF(x1 - r, y1 - r), r, 0, 90);
    path.lineTo(QPointF(baseRight, y1));
    path.closePath();
    return path;
}

} // namespace

std::optional<BezierPath> QZShapeOutline::pathWithBounds(const QRectF& bounds) const
{
    double bx = bounds.x(), by = bounds.y(), bw = bounds.width(), bh = bounds.height();
    if (bw <= 0 || bh <= 0)
        return std::nullopt;
    double ax = anchor.x(), ay = anchor.y();
    const double aw = anchor.width(), ah = anchor.height();
    if (aw <= 0 || ah <= 0)
        return BezierPath::roundedRect(bounds, kEmptyAnchorRadius, kEmptyAnchorRadius);

    const double R = drawsRoundAnchorBorder ? std::trunc(ah / 2) + 1 : roundAnchorRadius > 0 ? roundAnchorRadius : 3.0;
    const double r = std::min(7.0, std::trunc(ah / 2));
    const bool vertical = edge == QZMinYEdge || edge == QZMaxYEdge;

    if (mode == 1) {
        // Minimum sizes: centred along the anchor side, across it keeping the side away from the anchor.
        const auto grow = [](double& origin, double& size, double minimum, bool centred, bool keepFarEnd) {
            if (size >= minimum)
                return;
            if (centred)
                origin += std::trunc((size - minimum) / 2);
            else if (keepFarEnd)
                origin += size - minimum;
            size = minimum;
        };
        if (vertical) {
            grow(bx, bw, kMinimumLength, true, false);
            grow(by, bh, kMinimumDepth, false, edge == QZMinYEdge);
        } else {
            grow(by, bh, kMinimumLength, true, false);
            grow(bx, bw, kMinimumDepth, false, edge == QZMinXEdge);
        }
    }
    if (edge == QZMinYEdge)
        ay = by + bh - ah;
    else if (edge == QZMaxXEdge)
        ay += 1;

    QRectF body, tab;
    QPointF apex;
    if (mode != 1) {
        switch (edge) {
        case QZMinXEdge:
            body = QRectF(QPointF(bx, by), QPointF(ax + 2, by + bh));
            tab = QRectF(QPointF(ax + 2, ay - 2), QPointF(ax + aw, ay + ah + 2));
            break;
        case QZMaxXEdge:
            body = QRectF(QPointF(ax + aw + 2, by), QPointF(bx + bw, by + bh));
            tab = QRectF(QPointF(ax, ay - 2), QPointF(ax + aw + 2, ay + ah + 2));
            break;
        case QZMaxYEdge:
            body = QRectF(QPointF(bx, ay + ah + 2), QPointF(bx + bw, by + bh));
            tab = QRectF(QPointF(ax - 4, ay), QPointF(ax + aw + 4, ay + ah + 2));
            break;
        default:
            body = QRectF(QPointF(bx, by), QPointF(bx + bw, ay - 2));
            tab = QRectF(QPointF(ax - 4, ay - 2), QPointF(ax + aw + 4, by + bh));
            break;
        }
    } else {
        switch (edge) {
        case QZMinXEdge:
            body = QRectF(QPointF(bx, by), QPointF(ax, by + bh));
            tab = QRectF(QPointF(ax, ay), QPointF(ax + aw, ay + ah));
            apex = QPointF(ax + aw, ay + std::trunc(ah / 2));
            break;
        case QZMaxXEdge:
            body = QRectF(QPointF(ax + aw, by), QPointF(bx + bw, by + bh));
            tab = QRectF(QPointF(ax, ay), QPointF(ax + aw, ay + ah));
            apex = QPointF(ax, ay + std::trunc(ah / 2));
            break;
        case QZMaxYEdge:
            body = QRectF(QPointF(bx, ay + ah), QPointF(bx + bw, by + bh));
            tab = QRectF(QPointF(ax, ay), QPointF(ax + aw, ay + ah));
            apex = QPointF(ax + std::trunc(aw / 2), ay);
            break;
        default:
            body = QRectF(QPointF(bx, by), QPointF(bx + bw, ay));
            tab = QRectF(QPointF(ax, ay), QPointF(ax + aw, ay + ah));
            apex = QPointF(ax + std::trunc(aw / 2), ay + ah);
            break;
        }
    }

    const QTransform toUpright = uprightTransform(edge);
    const QRectF uprightBody = upright(toUpright, body);
    const QRectF uprightTab = upright(toUpright, tab);
    BezierPath path = mode != 1 ? tabOutline(uprightBody, uprightTab, R, r)
                                : arrowOutline(uprightBody, uprightTab.left(), uprightTab.right(), toUpright.map(apex), r);
    path.transform(toUpright.inverted());
    return path;
}

/*
 * Pins down how QZMarker draws: the colours it picks for each marker type and tint, and the pixels
 * its shape primitives produce. The fixture owns one marker and renders each primitive into a
 * 60×60-point image, at scale 2 unless a test asks otherwise. Tests then sample single points with
 * pixelAt and compare them with exact colours. Setters such as setType, setTintColor and
 * setWantsPathStroked change the shared marker between draws, so each check depends on the
 * settings made just before it.
 */
#include "framework/controls/QZMarker.h"

#include "MarkerTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::MarkerTestPreferences;
using tarvik::test::pixelAt;

namespace {

// Draws with the marker primitives on demand.
class SketchMarker : public QZMarker {
public:
    using QZMarker::QZMarker;
};

class QZMarkerDrawingTest : public ::testing::Test {
protected:
    std::shared_ptr<SketchMarker> marker = std::make_shared<SketchMarker>(MarkerTestPreferences::make(), nullptr, 0.0);

    Image draw(const std::function<void(QPainter&)>& drawing, double scale = 2.0)
    {
        return tarvik::test::drawnImage(QSizeF(60, 60), scale, drawing);
    }
    // A 20-point circle centred at (30, 30), drawn as a marker shape.
    Image sphere(double scale = 2.0)
    {
        return draw([&](QPainter& p) { marker->drawBubbleSphereInRect(p, QRectF(20, 20, 20, 20)); }, scale);
    }
};

// Gives a colour as a QRgb, for exact comparison with a sampled pixel's rgba().
QRgb opaqueRgb(const Color& colour)
{
    return colour.toQColor().rgba();
}

} // namespace

TEST_F(QZMarkerDrawingTest, BubbleColoursByTypeAndTint)
{
    struct Row {
        int type;
        Color border, fillStart, shadow;
    };
    // Rows are listed in type order, so rows[type] can index them below. A default Color is
    // expected wherever the type has no such colour, as with all of type 4 and the shadow of type
    // 3.
    const Row rows[] = {
        {0, Color::calibratedWhite(0.35), Color::calibratedWhite(0.95), Color::calibratedWhite(0.3)},
        {1, Color::calibratedRGB(1.0, 170 / 255.0, 34 / 255.0), Color::calibratedRGB(1.0, 238 / 255.0, 102 / 255.0),
         Color::calibratedWhite(0.3)},
        {2, Color::calibratedWhite(0.1), Color::calibratedWhite(0.55), Color::calibratedWhite(0.3)},
        {3, Color::calibratedWhite(0.45), Color::calibratedWhite(0.9), Color()},
        {4, Color(), Color(), Color()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        marker->setType(row.type);
        EXPECT_EQ(marker->bubbleBorderColor(), row.border);
        EXPECT_EQ(marker->bubbleFillStartColor(), row.fillStart);
        EXPECT_EQ(marker->bubbleShadowColor(), row.shadow);
    }

    // An opaque tint is darkened by type; any other alpha is used as it is.
    const Color tint = Color::calibratedRGB(0.2, 0.6, 1.0);
    marker->setTintColor(tint);
    // Each type darkens the opaque tint by its own pair of amounts: type 2, for example, uses
    // shadow(0.45) for the start and shadow(0.83) for the end and the tip.
    const struct {
        int type;
        double start, end;
    } levels[] = {{0, 0.05, 0.25}, {1, 0.05, 0.25}, {2, 0.45, 0.83}, {3, 0.1, 0.2}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.type);
        marker->setType(level.type);
        EXPECT_EQ(marker->bubbleFillStartColor(), tint.shadow(level.start));
        EXPECT_EQ(marker->bubbleFillEndColor(), tint.shadow(level.end));
        EXPECT_EQ(marker->bubbleFillTipColor(), tint.shadow(level.end));
        EXPECT_EQ(marker->bubbleBorderColor(), rows[level.type].border); // the tint leaves the border alone
    }
    marker->setType(0);
    // An alpha of 0.999 already counts as translucent, so the tint comes back unchanged.
    const Color almostOpaque = tint.withAlpha(0.999);
    marker->setTintColor(almostOpaque);
    EXPECT_EQ(marker->bubbleFillStartColor(), almostOpaque);
    EXPECT_TRUE(marker->tintColorIsTranslucent());
    EXPECT_EQ(marker->bubbleBorderColor(), Color::calibratedWhite(0.35));
}

TEST_F(QZMarkerDrawingTest, ShadowsFallAroundOpaqueShapesOnly)
{
    const QPointF beside(30, 41.5); // 1.5 points above the circle
    const Image plain = sphere();
    EXPECT_GT(pixelAt(plain, beside).alpha(), 0);
    // The centre shows type 0's plain fill start colour.
    EXPECT_EQ(pixelAt(plain, QPointF(30, 30)).rgba(), opaqueRgb(Color::calibratedWhite(0.95)));

    marker->setType(QZMarkerTypeBackground); // no shadow colour
    EXPECT_EQ(pixelAt(sphere(), beside).alpha(), 0);

    marker->setType(QZMarkerTypeNormal);
    // Half alpha makes the tint translucent: no shadow is drawn and the body keeps that alpha.
    marker->setTintColor(Color::calibratedRGB(0.2, 0.6, 1.0, 0.5));
    const Image translucent = sphere();
    EXPECT_EQ(pixelAt(translucent, beside).alpha(), 0);
    EXPECT_NEAR(pixelAt(translucent, QPointF(30, 30)).alphaF(), 0.5, 0.01);
}

TEST_F(QZMarkerDrawingTest, UnstrokedShapesLoseTheirOutlineButArrowsKeepTheirBorder)
{
    // The circle's edge is at y = 40, so this point is 0.3 points inside it. At scale 4 the
    // 1-point outline spans four device pixels, enough for the sample to fall within it.
    const QPointF onOutline(30, 39.7); // inside the circle, under its 1-point outline
    const QRgb border = opaqueRgb(Color::calibratedWhite(0.35));
    EXPECT_EQ(pixelAt(sphere(4.0), onOutline).rgba(), border);
    marker->setWantsPathStroked(false);
    // Without stroking, the same point shows the fill start colour.
    EXPECT_EQ(pixelAt(sphere(4.0), onOutline).rgba(), opaqueRgb(Color::calibratedWhite(0.95)));

    // An arrow from (10, 20) to (50, 20): its shaft's upper edge lies at y = 28.
    const Color red = Color::calibratedRGB(1, 0, 0), blue = Color::calibratedRGB(0, 0, 1);
    // Stroking is still off here, yet the test expects the last colour, blue, along the shaft edge
    // and red inside.
    const Image arrow = draw([&](QPainter& p) { marker->drawArrowWithStartPoint(p, QPointF(10, 20), QPointF(50, 20), red, Color(), blue, false); });
    EXPECT_EQ(pixelAt(arrow, QPointF(20, 27.9)).rgba(), opaqueRgb(blue));
    EXPECT_EQ(pixelAt(arrow, QPointF(20, 24)).rgba(), opaqueRgb(red));
    EXPECT_EQ(pixelAt(arrow, QPointF(35, 30)).rgba(), opaqueRgb(red)); // the head is wider than the shaft
    // Three points past the shaft edge at x = 20, nothing is drawn.
    EXPECT_EQ(pixelAt(arrow, QPointF(20, 31)).alpha(), 0);
}

TEST_F(QZMarkerDrawingTest, TheTipPointsAwayFromTheBubble)
{
    const QRgb fill = opaqueRgb(Color::calibratedWhite(0.95));
    for (int location : {0, 1, 2}) {
        SCOPED_TRACE(location);
        marker->setAnchorLocation(location);
        const Image tip = draw([&](QPainter& p) { marker->drawBubbleTipAtBase(p, QPointF(30, 30), false); });
        const double s = location == 1 ? -1.0 : 1.0; // the base lies below the apex for location 1
        // Six points along the base side lies inside the tip and shows the fill; six points the
        // other way is empty.
        EXPECT_EQ(pixelAt(tip, QPointF(30, 30 + s * 6)).rgba(), fill);
        EXPECT_EQ(pixelAt(tip, QPointF(30, 30 - s * 6)).alpha(), 0);
    }
}

TEST_F(QZMarkerDrawingTest, DirectionMarksAndTheLens)
{
    const QRgb content = opaqueRgb(Color::calibratedWhite(0.22));
    // The arrow points away from the reference point, here to the right.
    const Image arrow = draw([&](QPainter& p) {
        marker->drawDirectionArrowCenteredAt(p, QPointF(30, 30), QPointF(0, 30), 30, 20, false, true, false);
    });
    // A point 7 points right of the centre lies on the arrow.
    EXPECT_EQ(pixelAt(arrow, QPointF(37, 30)).rgba(), content);
    // A point 12 points below the centre is off the arrow but on its disc.
    EXPECT_EQ(pixelAt(arrow, QPointF(30, 42)).rgba(), opaqueRgb(Color::calibratedWhite(0.95))); // background disc

    // The dot fills when asked to, else it is a ring: the stroke flag is not consulted.
    const Image filled = draw([&](QPainter& p) { marker->drawDirectionDotCenteredAt(p, QPointF(30, 30), 20, true, true, false); });
    const Image ring = draw([&](QPainter& p) { marker->drawDirectionDotCenteredAt(p, QPointF(30, 30), 20, true, false, true); });
    EXPECT_EQ(pixelAt(filled, QPointF(30, 30)).rgba(), content);
    EXPECT_EQ(pixelAt(ring, QPointF(30, 30)).rgba(), opaqueRgb(Color::calibratedWhite(0.95)));

    const Image lens = draw([&](QPainter& p) { marker->drawMagnifyingLensInRect(p, QRectF(10, 10, 40, 40), Color()); });
    // With a default colour, the centre of the lens is half transparent.
    EXPECT_NEAR(pixelAt(lens, QPointF(30, 30)).alphaF(), 0.5, 0.01);
}

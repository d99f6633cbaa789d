/*
 * Builds a document with two segments and five matches spread over several activities, then shows
 * the segment outline in a window with every row expanded and saves a grab of it as a screenshot.
 * The fixture's helpers put segments and matches into the test document's segment store, and a
 * segment must be added before any match that names its id. The clock is set to a fixed date
 * before the document is built.
 */
#include "ViewsTestDocument.h"
#include "support/Screenshots.h"

#include "src/views/SegmentOutlineViewController.h"

#include "src/core/calc/TarvikSegments.h"

#include "platform/core/Clock.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"

using namespace platform;
using tarvik::test::screenshotPath;
using tarvik::test::ViewsTestDocument;

namespace {

class SegmentOutlineScreenshotTest : public tarvik::test::UiTest {
protected:
    // Every segment gets the same two-point course, so only the name and the gradient tell two
    // segments apart in the picture. The distance of 1200 m is the same value each match is given.
    TarvikSegment::Ref addScreenshotSegment(const char* name, double gradient)
    {
        const GeoCoordinate start(60.39, 5.32, 10.0, 10.0);
        const GeoCoordinate end(60.40, 5.33, 60.0, 60.0);
        auto segment = std::make_shared<TarvikSegment>(QString::fromUtf8(name), start, end, GeoMapExtents(start, end),
                                                       QList<GeoCoordinate>{start, end});
        segment->setDistance(1200.0);
        segment->setGradientAverage(gradient);
        doc.data->segments()->addSegments({segment});
        return segment;
    }

    // The match starts `offset` seconds after its activity's date and is filed under that
    // activity's id. A `std::nullopt` heart rate leaves that match without a heart rate value.
    void addScreenshotMatch(const TarvikSegment::Ref& segment, int activity, double offset, double duration,
                            std::optional<qint64> heartrate)
    {
        const auto& owner = doc.activities[activity];
        auto match = TarvikSegmentMatchInfo::matchInfoWithSegmentId(
            segment->uniqueId(), owner->date()->addingTimeInterval(offset), 0, 10, duration, 1200.0);
        match->setActivityId(owner->uniqueId());
        match->setAverageHeartrate(heartrate);
        doc.data->segments()->addMatchInfo(match, owner->uniqueId());
    }

    // Members are built in declaration order, so the clock is already fixed while `doc` and its
    // activity dates are made.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
};

} // namespace

TEST_F(SegmentOutlineScreenshotTest, SegmentsWithCountBadgesTypeBadgesAndTheFastestMatch)
{
    const auto hill = addScreenshotSegment("Hill climb", 0.06);
    const auto bridge = addScreenshotSegment("Bridge sprint", 0.01);
    addScreenshotMatch(hill, 0, 600, 310, 151);
    addScreenshotMatch(hill, 0, 2400, 295, 158);
    addScreenshotMatch(hill, 3, 900, 330, 149);
    addScreenshotMatch(bridge, 1, 300, 95, std::nullopt);
    addScreenshotMatch(bridge, 4, 1200, 88, std::nullopt);

    SegmentOutlineViewController outline(doc.data, doc.data->preferences());
    Window window(QRectF(100, 100, 1000, 300));
    outline.view()->setFrame(QRectF(0, 0, 1000, 300));
    window.setContentView(outline.view());
    outline.activateView(true, nullptr, std::nullopt);
    OutlineView& table = *outline.outlineView();
    // The loop runs from the last row up because each expansion inserts child rows below its item.
    // Going upward keeps the indexes of the rows not yet expanded where they were.
    for (int row = table.numberOfRows() - 1; row >= 0; --row)
        table.expandItem(table.itemAtRow(row));
    window.orderFront();
    // Lets queued events run so the window has laid out its rows before they are counted and
    // grabbed.
    QCoreApplication::processEvents();
    // Two segment rows plus five match rows: three under the hill climb and two under the bridge
    // sprint.
    EXPECT_EQ(table.numberOfRows(), 2 + 5);

    const QImage image = window.widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("views-segments-outline"))));
}

/*
 * Exercises QZScroller and QZNamedPredicateFilter through their public calls. A ScrollView given a
 * QZScroller factory is tiled at each control size to measure the width the vertical scroller
 * takes from the content view. A lone QZScroller is drawn with grab() before, during and after a
 * press on its knob, comparing knob pixels against the track. Item is a minimal Object that
 * answers undefined keys from a QVariantMap, so nested maps make key paths such as "info.race"
 * resolvable by the filter predicates.
 */
#include "framework/controls/QZNamedPredicateFilter.h"
#include "framework/controls/QZScroller.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Object.h"
#include "platform/ui/Event.h"

#include "platform/ui/UiTestSupport.h"

#include <QImage>
#include <QPainter>

using namespace platform;

class QZScrollerTest : public tarvik::test::UiTest {};

TEST_F(QZScrollerTest, AScrollViewReservesTenPointsOrSixAtMiniSize)
{
    // Regular and Small both expect 10 points and Mini 6, so for Mini the content view is 200 - 6
    // = 194 wide.
    for (const auto& [size, width] : {std::pair{ControlSize::Regular, 10.0}, {ControlSize::Small, 10.0}, {ControlSize::Mini, 6.0}}) {
        ScrollView scrollView(QRectF(0, 0, 200, 100));
        // The scroll view calls the factory with the orientation, so both scrollers are QZScroller
        // instances.
        scrollView.setScrollerFactory([](bool vertical) { return new QZScroller(vertical); });
        // Keeping the scrollers shown means tile() reserves the vertical scroller's width even
        // without scrolling activity.
        scrollView.setAutohidesScrollers(false);
        scrollView.setScrollerControlSize(size);
        // A 400-high document in a 100-high view needs vertical scrolling.
        auto* document = new View(QRectF(0, 0, 200, 400));
        scrollView.setDocumentView(document);
        scrollView.tile();
        EXPECT_EQ(scrollView.contentView()->frame().width(), 200 - width);
        EXPECT_EQ(scrollView.verticalScroller()->frame().width(), width);
    }
}

TEST_F(QZScrollerTest, PressingTheKnobSwitchesItToTheOpaqueGradient)
{
    Window window(QRectF(100, 100, 40, 200));
    auto* scroller = new QZScroller(true, QRectF(0, 0, 10, 200));
    window.contentView()->addSubview(scroller);
    scroller->setKnobProportion(0.25);
    scroller->setValue(0);
    // The bar is centred in the knob rect: a 10-wide rect gives a 4-wide bar at x (10 - 4) / 2 =
    // 3, and a 6-wide rect a 2-wide bar at x 2.
    EXPECT_EQ(scroller->drawRectForKnobRect(QRectF(0, 2, 10, 50)), QRectF(3, 2, 4, 50));
    EXPECT_EQ(scroller->drawRectForKnobRect(QRectF(0, 2, 6, 50)), QRectF(2, 2, 2, 50)); // mini keeps a bar
    // Grabs afresh on every call so each sample reflects the knob's current pressed state; x 5 is
    // the bar's centre column.
    const auto knobColour = [&] {
        const QImage image = scroller->grab().toImage();
        const QRectF knob = scroller->rectForPart(ScrollerPart::Knob);
        return image.pixelColor(5, static_cast<int>(knob.center().y()));
    };
    const QColor normal = knobColour();
    // With value 0 and proportion 0.25 the knob covers about the top 50 of 200 points, so (1, 190)
    // shows the track beneath it.
    const QColor control = QColor(scroller->grab().toImage().pixelColor(1, 190));
    EXPECT_LT(normal.lightness(), control.lightness()); // translucent dark over the control colour
    const QRectF knob = scroller->rectForPart(ScrollerPart::Knob);
    Event down(EventType::LeftMouseDown);
    // Event locations are in window coordinates, so the knob centre is converted with a null
    // target view.
    down.setLocationInWindow(scroller->convertPointToView(QPointF(5, knob.center().y()), nullptr));
    scroller->mouseDown(down);
    EXPECT_TRUE(scroller->isKnobPressed());
    const QColor pressed = knobColour();
    // 255 × 0.375 ≈ 96, allowed to drift by 25 either way.
    EXPECT_NEAR(pressed.lightness(), 255 * 0.375, 25); // between white 0.45 and 0.3
    scroller->mouseUp(down);
    // Releasing restores exactly the colour sampled before the press.
    EXPECT_EQ(knobColour(), normal);
}

namespace {

// Item resolves every key through values; a missing key yields an invalid QVariant.
class Item : public Object {
public:
    QVariantMap values;
    QVariant valueForUndefinedKey(const QString& key) const override { return values.value(key); }
};

// Wraps the map in a shared Item so it can be nested inside another Item's values via
// QVariant::fromValue.
ObjectRef item(const QVariantMap& values)
{
    auto object = std::make_shared<Item>();
    object->values = values;
    return object;
}

} // namespace

TEST(QZNamedPredicateFilterTest, BooleanAndDateFactories)
{
    // With only a key path the predicate tests that value as a boolean: true passes, false fails,
    // and an inner Item with no "race" key also fails.
    const auto flagged = QZNamedPredicateFilter::namedPredicateFilterWithName("Races", "info.race");
    EXPECT_EQ(flagged->name(), "Races");
    ASSERT_TRUE(flagged->predicate());
    EXPECT_TRUE(flagged->predicate()->evaluateWithObject(item({{"info", QVariant::fromValue(item({{"race", true}}))}})));
    EXPECT_FALSE(flagged->predicate()->evaluateWithObject(item({{"info", QVariant::fromValue(item({{"race", false}}))}})));
    EXPECT_FALSE(flagged->predicate()->evaluateWithObject(item({{"info", QVariant::fromValue(item({}))}})));

    // 100 days in seconds after the reference date.
    const Date day(86400.0 * 100);
    const auto since = QZNamedPredicateFilter::namedPredicateFilterWithName("Recent", "date", day, PredicateOperatorType::GreaterThanOrEqualTo);
    EXPECT_TRUE(since->predicate()->evaluateWithObject(item({{"date", QVariant::fromValue(day)}})));
    EXPECT_TRUE(since->predicate()->evaluateWithObject(item({{"date", QVariant::fromValue(Date(day.timeIntervalSinceReferenceDate() + 1))}})));
    EXPECT_FALSE(since->predicate()->evaluateWithObject(item({{"date", QVariant::fromValue(Date(day.timeIntervalSinceReferenceDate() - 1))}})));

    // A name with no key path produces a filter whose predicate is null.
    EXPECT_FALSE(QZNamedPredicateFilter::namedPredicateFilterWithName("All")->predicate());
    // In this call, which passes a second value and operator, the factory returns nullptr instead
    // of a filter.
    EXPECT_EQ(QZNamedPredicateFilter::namedPredicateFilterWithName("Range", "date", day, PredicateOperatorType::GreaterThan, day,
                                                                   PredicateOperatorType::LessThan),
              nullptr);
}

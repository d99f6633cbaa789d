/*
 * Tests the angle slider: set angles wrap into one turn, a binding ties the slider to a model's
 * windAngle, keys step the angle, a non-editable slider ignores input, and drags follow the
 * pointer. The fixture puts a 100-point slider at (20, 20) between two RecordingViews linked in
 * the key-view loop before, slider, after and back to before. A manual clock and an EventSimulator
 * on the window drive it. at() turns slider points into window points so that simulated events
 * land on the slider. TearDown flushes the layer transaction and drains the main queue before the
 * base teardown.
 */
#include "framework/controls/QZAngleSliderView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Binding.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::RecordingView;
using tarvik::test::UiTest;

namespace {

// A weather record's wind direction, as the slider is bound to it.
class Wind : public Object {
    PLATFORM_KEY_TABLE
public:
    QVariant windAngle() const { return m_windAngle; }
    // setAndNotify tells observers of "windAngle", which is how model changes reach a bound
    // slider.
    void setWindAngle(const QVariant& angle) { setAndNotify(m_windAngle, angle, QStringLiteral("windAngle")); }

private:
    QVariant m_windAngle;
};

const KeyTable& Wind::staticKeyTable()
{
    // The key table exposes "windAngle" so that bind can read and write it by name.
    static const KeyTable table = KeyTableBuilder<Wind>(&Object::staticKeyTable())
                                      .property(QStringLiteral("windAngle"), &Wind::windAngle, &Wind::setWindAngle)
                                      .build();
    return table;
}

// A 100-point slider between two fields of the key-view loop: its ring is centred at (50, 50)
// with a radius of 41.
class AngleSliderTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        before = new RecordingView(QStringLiteral("before"), QRectF(0, 0, 20, 20));
        after = new RecordingView(QStringLiteral("after"), QRectF(0, 140, 20, 20));
        for (RecordingView* field : {before, after})
            field->acceptsOnlyFromKeys = true;
        slider = new QZAngleSliderView(QRectF(20, 20, 100, 100));
        window.contentView()->addSubview(before);
        window.contentView()->addSubview(slider);
        window.contentView()->addSubview(after);
        before->setNextKeyView(slider);
        slider->setNextKeyView(after);
        after->setNextKeyView(before);
        window.makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        Transaction::flush();
        MainQueue::drain();
        UiTest::TearDown();
    }
    // A nullptr target converts to window coordinates, which the simulator takes.
    QPointF at(double x, double y) const { return slider->convertPointToView(QPointF(x, y), nullptr); }
    void drag(QPointF from, QPointF to)
    {
        // One press, one drag and one release, all at slider-local points.
        input.mouseDown(at(from.x(), from.y()));
        input.mouseDragged(at(to.x(), to.y()));
        input.mouseUp(at(to.x(), to.y()));
    }
    void press(int key)
    {
        input.key(key);
    }

    ScopedManualClock clock{Date(500.0)};
    Window window{QRectF(100, 100, 200, 200)};
    EventSimulator input{window};
    RecordingView* before = nullptr;
    RecordingView* after = nullptr;
    QZAngleSliderView* slider = nullptr;
};

TEST_F(AngleSliderTest, AnglesSetThroughTheSliderWrapIntoOneTurn)
{
    // Results land in [0, 360): 725 loses two turns to give 5, −30 gains one to give 330, and both
    // 360 and −720 become 0.
    const std::pair<double, double> cases[] = {{-30, 330}, {725, 5}, {360, 0}, {359.5, 359.5}, {-720, 0}, {-0.25, 359.75}};
    for (const auto& [given, stored] : cases) {
        slider->setAngle(given);
        EXPECT_DOUBLE_EQ(slider->angle(), stored) << given;
    }
    // NaN is refused and leaves the previous 359.75.
    slider->setAngle(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(slider->angle(), 359.75);
    // The knob sits on the ring at the angle, the indicator turned by it.
    slider->setAngle(90);
    // The ring's centre is (50, 50) and its radius 41, and 90° points along +x, so the knob sits
    // at (50 + 41, 50).
    EXPECT_EQ(slider->controller().knobMarker().layerFrame().center(), QPointF(91, 50));
    // m12 is the rotation's sine, and the expected sin 270° = −1 means the indicator turns by −90°
    // for an angle of 90.
    EXPECT_NEAR(slider->controller().indicatorLayer()->transform().m12(), std::sin(270.0 * M_PI / 180.0), 1e-9);
    // A new size moves the ring, the knob and the indicator with it.
    slider->setFrameSize(QSizeF(200, 200));
    // The radius stays at half the side minus 9: 41 at 100 and 91 at 200, which puts the knob at
    // (100 + 91, 100).
    EXPECT_EQ(slider->controller().knobMarker().layerFrame().center(), QPointF(191, 100));
    EXPECT_EQ(slider->controller().indicatorLayer()->position(), QPointF(100, 100));
    EXPECT_EQ(slider->controller().indicatorLayer()->bounds().size(), QSizeF(174, 174));
}

TEST_F(AngleSliderTest, TheAngleBindingShowsTheModelUnwrappedAndWritesBack)
{
    auto wind = std::make_shared<Wind>();
    wind->setWindAngle(400.0);
    slider->bind(QStringLiteral("angle"), wind, QStringLiteral("windAngle"));
    // A bound value is shown unwrapped, unlike setAngle, so 400 stays 400.
    EXPECT_EQ(slider->angle(), 400.0);
    const QVariantMap info = slider->infoForBinding(QStringLiteral("angle"));
    EXPECT_EQ(info.value(ObservedKeyPathKey).toString(), QStringLiteral("windAngle"));
    EXPECT_EQ(info.value(ObservedObjectKey).value<ObjectRef>(), wind);
    // Only "angle" can be bound, so info for "value" is empty.
    EXPECT_TRUE(slider->infoForBinding(QStringLiteral("value")).isEmpty());

    slider->setAngle(-10);
    // Writing back stores the wrapped angle: −10 becomes 350.
    EXPECT_EQ(wind->windAngle().toDouble(), 350.0);
    wind->setWindAngle(720.0);
    EXPECT_EQ(slider->angle(), 720.0);
    // An empty variant, a non-numeric string and NaN are each ignored, so the slider keeps 720.
    for (const QVariant& notANumber : {QVariant(), QVariant(QStringLiteral("north")), QVariant(std::nan(""))}) {
        wind->setWindAngle(notANumber);
        EXPECT_EQ(slider->angle(), 720.0);
    }
    slider->unbind(QStringLiteral("angle"));
    EXPECT_TRUE(slider->infoForBinding(QStringLiteral("angle")).isEmpty());
    wind->setWindAngle(12.0);
    // After unbinding, model changes no longer reach the slider.
    EXPECT_EQ(slider->angle(), 720.0);
}

TEST_F(AngleSliderTest, KeysStepTheAngle)
{
    ASSERT_TRUE(window.makeFirstResponder(slider));
    EXPECT_TRUE(slider->controller().isFirstResponder());
    const struct {
        double from;
        int key;
        double to;
    } cases[] = {
        {355, Qt::Key_PageUp, 5}, {5, Qt::Key_PageDown, 355}, {90, Qt::Key_End, 270}, {180, Qt::Key_Home, 0},
        {0, Qt::Key_Left, 359}, {359, Qt::Key_Up, 0}, {10, Qt::Key_Down, 9}, {10, Qt::Key_Right, 11},
    };
    for (const auto& c : cases) {
        slider->setAngle(c.from);
        press(c.key);
        EXPECT_EQ(slider->angle(), c.to) << c.from << " " << c.key;
    }
    press(Qt::Key_Tab);
    EXPECT_EQ(window.firstResponder(), after);
    // Tabbing away also clears the controller's own first-responder state.
    EXPECT_FALSE(slider->controller().isFirstResponder());
}

TEST_F(AngleSliderTest, ANonEditableSliderHidesItsKnobAndIgnoresInput)
{
    ASSERT_TRUE(window.makeFirstResponder(slider));
    slider->setAngle(40);
    slider->setEditable(false);
    EXPECT_TRUE(slider->controller().knobMarker().isHidden());
    // A non-editable slider refuses first responder, which is why tabbing from before skips it.
    EXPECT_FALSE(slider->acceptsFirstResponder());
    press(Qt::Key_PageUp);
    EXPECT_EQ(slider->angle(), 40);
    drag(QPointF(50, 91), QPointF(50, 0)); // a press on the ring, then a drag
    EXPECT_EQ(slider->angle(), 40);
    press(Qt::Key_Tab);
    EXPECT_EQ(window.firstResponder(), after);
    window.makeFirstResponder(before);
    press(Qt::Key_Tab);
    EXPECT_EQ(window.firstResponder(), after); // skipped
    // Making it editable again brings the knob back.
    slider->setEditable(true);
    EXPECT_FALSE(slider->controller().knobMarker().isHidden());
}

TEST_F(AngleSliderTest, DragsFollowThePointersDirection)
{
    // The centre does not grab; a press on the ring opposite the knob does, without moving it.
    input.mouseDown(at(50, 50));
    EXPECT_FALSE(slider->controller().draggingKnob());
    input.mouseUp(at(50, 50));
    // y 12 lies 3 inside the ring's bottom point at 50 − 41 = 9. The press grabs the knob there
    // without moving it, so the angle stays 0.
    input.mouseDown(at(50, 9 + 3));
    EXPECT_TRUE(slider->controller().draggingKnob());
    EXPECT_EQ(slider->angle(), 0);
    input.mouseDragged(at(50, 20));
    // The angle comes from the pointer's direction from the centre, not from where the knob was,
    // so a point below the centre gives 180.
    EXPECT_DOUBLE_EQ(slider->angle(), 180);
    // Angles run clockwise from straight up: up 0, right 90, down 180, left 270, and the diagonal
    // (80, 80) gives 45. The points need not lie on the ring.
    const std::pair<QPointF, double> directions[] = {
        {QPointF(50, 95), 0}, {QPointF(99, 50), 90}, {QPointF(50, 1), 180}, {QPointF(2, 50), 270}, {QPointF(80, 80), 45},
    };
    for (const auto& [point, angle] : directions) {
        input.mouseDragged(at(point.x(), point.y()));
        EXPECT_NEAR(slider->angle(), angle, 1e-9) << point.x() << "," << point.y();
    }
    // At the centre there is no direction, so the angle keeps its last value of 45.
    input.mouseDragged(at(50, 50)); // no direction: ignored
    EXPECT_NEAR(slider->angle(), 45, 1e-9);
    input.mouseUp(at(50, 50));
    EXPECT_FALSE(slider->controller().draggingKnob());
    // After the release drags do nothing.
    input.mouseDragged(at(50, 95));
    EXPECT_NEAR(slider->angle(), 45, 1e-9);
}

} // namespace

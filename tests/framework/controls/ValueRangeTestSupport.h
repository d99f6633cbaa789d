/*
 * Test support for the value-range bar. A fixture builds a window in which the bar sits in a
 * three-view key-view loop between two recording fields. Its owner supplies whole-number texts and
 * records clicks and completed drags in a string log. Tests install ranges with setRanges, drive
 * input through the event simulator, then call settle so that transactions, queued blocks and
 * timed animations run on the manual clock before they assert. TearDown settles again, so that
 * anything a test left running finishes before the base teardown. Small helpers turn bar points
 * and boundary values into window points for simulated events.
 */
#pragma once

#include "framework/controls/QZValueRangesView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace tarvik::test {

// A quiet NaN for use as a boundary value; NaN is unequal to every value, itself included, so any
// check against it needs std::isnan rather than ==.
inline constexpr double kOpen = std::numeric_limits<double>::quiet_NaN();

// A bar's owner: texts of whole values and a log of what the bar tells.
class RangeBarOwner : public QZValueRangesViewDelegate {
public:
    QString QZValueRangesViewNeedsTextForRange(QZValueRangesView&, QZValueRange& range) override
    {
        // Whole-number text of the range's maximum; QString::number with 'f' and zero decimals
        // rounds, so a maximum of 149.6 gives "150".
        return QString::number(range.maxValue(), 'f', 0);
    }
    void QZValueRangesViewDidClickRange(QZValueRangesView&, QZValueRange* range) override
    {
        // A null range is logged as "click -", so every call still adds exactly one entry that
        // tests can compare.
        log << QStringLiteral("click ") + (range ? range->name() : QStringLiteral("-"));
    }
    void QZValueRangesViewDidCompleteDragOfRange(QZValueRangesView&, QZValueRange& range) override
    {
        // Entries are appended in call order, so a test can compare the whole list, e.g. {"click
        // r1", "drag r1"}.
        log << QStringLiteral("drag ") + range.name();
    }
    QStringList log;
};

// An owner that also names the auxiliary values.
class RangeBarOwnerWithFixedTexts : public RangeBarOwner, public QZValueRangesViewFixedValueTexts {
public:
    QString QZValueRangesViewNeedsTextForFixedValue(QZValueRangesView&, double value) override
    {
        // QString::arg on a double uses the general format, so 12.5 gives "avg 12.5" and 12.0
        // gives "avg 12".
        return QStringLiteral("avg %1").arg(value);
    }
};

// Ranges named by their index, each boundary given; the colours run through a zone palette.
inline std::vector<QZValueRangeRef> makeRanges(const std::vector<double>& boundaries)
{
    // Seven colours; the index wraps with i % 7, so an eighth range reuses the first colour.
    static const platform::Color palette[] = {
        platform::Color::calibratedWhite(0.75),         platform::Color::calibratedRGB(0.35, 0.6, 0.95),
        platform::Color::calibratedRGB(0.4, 0.8, 0.4),  platform::Color::calibratedRGB(0.98, 0.85, 0.3),
        platform::Color::calibratedRGB(0.98, 0.6, 0.2), platform::Color::calibratedRGB(0.9, 0.25, 0.2),
        platform::Color::calibratedRGB(0.6, 0.1, 0.15)};
    std::vector<QZValueRangeRef> ranges;
    // One range per boundary, in order, named "r0", "r1", …; for example, {0, 100, 150} gives r0,
    // r1 and r2 with the first three palette colours.
    for (size_t i = 0; i < boundaries.size(); ++i)
        ranges.push_back(QZValueRange::valueRangeWithName(QStringLiteral("r%1").arg(i), boundaries[i],
                                                          palette[i % std::size(palette)]));
    return ranges;
}

// A window holding a bar between two fields of the key-view loop, on a manual clock.
class RangeBarTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // In window coordinates, before covers y 0 to 20, the bar y 30 to 140 and after y 160 to
        // 180, so the three never overlap and clicks aimed at one cannot reach another.
        before = new RecordingView(QStringLiteral("before"), QRectF(0, 0, 40, 20));
        after = new RecordingView(QStringLiteral("after"), QRectF(0, 160, 40, 20));
        for (RecordingView* field : {before, after})
            field->acceptsOnlyFromKeys = true;
        bar = new QZValueRangesView(QRectF(20, 30, 520, 110));
        // The bar receives a pointer to the fixture's own owner, which lives as long as the
        // fixture and therefore as long as the bar.
        bar->setDelegate(&owner);
        window.contentView()->addSubview(before);
        window.contentView()->addSubview(bar);
        window.contentView()->addSubview(after);
        // The loop is closed, before → bar → after → before, so tabbing forward or backward always
        // cycles through all three.
        before->setNextKeyView(bar);
        bar->setNextKeyView(after);
        after->setNextKeyView(before);
        window.makeKeyAndOrderFront();
        // The window is made key before focus is set, and focus starts on before, so each test
        // begins with the bar not focused.
        window.makeFirstResponder(before);
    }
    void TearDown() override
    {
        // Settling first lets pending animations and queued blocks finish while the window and its
        // views still exist.
        settle();
        UiTest::TearDown();
    }
    QZValueRangesViewController& controller() const { return bar->controller(); }
    void setRanges(const std::vector<double>& boundaries, bool integerValues = false, double step = 1.0,
                   bool positive = false)
    {
        // The fixture keeps the references it passes to the bar, so tests can inspect the very
        // range objects the bar holds.
        ranges = makeRanges(boundaries);
        bar->setRanges(ranges, integerValues, step, positive, false);
    }
    // Every pending batch, animation and transaction completion run to its end.
    void settle()
    {
        // A single flush, followed by four rounds of draining the main queue, advancing the clock
        // by 0.6 s and running one animation frame: 2.4 s of clock time in all. An animation
        // longer than that would still be running afterwards.
        platform::Transaction::flush();
        for (int i = 0; i < 4; ++i) {
            platform::MainQueue::drain();
            clock.advance(0.6);
            platform::TimedAnimation::runFrame();
        }
        // A last drain runs any blocks queued by the final animation frame.
        platform::MainQueue::drain();
    }
    // A point of the bar in window coordinates.
    QPointF inWindow(QPointF point) const { return bar->convertPointToView(point, nullptr); }
    QPointF dividerCentre(const QZValueRangeDivider& divider) const { return inWindow(divider.layerFrame().center()); }
    // The x of a boundary in the bar, from its value.
    double xOfValue(double value) const { return controller().contentRect().x() + controller().offsetForRangeValue(value); }

    // The clock starts at 9000 s and moves only when a test or settle advances it, so timings stay
    // repeatable.
    platform::ScopedManualClock clock{platform::Date(9000.0)};
    platform::Window window{QRectF(100, 100, 560, 180)};
    platform::EventSimulator input{window};
    RecordingView* before = nullptr;
    RecordingView* after = nullptr;
    QZValueRangesView* bar = nullptr;
    RangeBarOwner owner;
    std::vector<QZValueRangeRef> ranges;
};

} // namespace tarvik::test

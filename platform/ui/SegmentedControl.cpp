/*
 * Implements three Qt-hosted controls: a row of checkable tool buttons, a slider over doubles, and
 * a pair of stepping arrows. Each segment's state lives in m_segments; every setter stores into it
 * and then refresh() copies the whole state onto the buttons, so the buttons only mirror that
 * vector. A user click goes through clickSegment, which updates the selection, reports the value
 * with userChangedValue, and then either pops up the segment's menu or sends the action. Slider
 * keeps its value in Control as a double and converts it to and from the QSlider's integer steps,
 * with m_syncing keeping programmatic knob moves from coming back as user moves.
 */
#include "platform/ui/SegmentedControl.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace platform {

namespace {
// Integer resolution of the QSlider: step s stands for m_min + (m_max - m_min) * s / SliderSteps,
// so a 0..1 range moves in steps of 0.0001.
constexpr int SliderSteps = 10000;
}

SegmentedControl::SegmentedControl(const QRectF& frame) : Control(frame)
{
    auto* row = new QWidget;
    m_layout = new QHBoxLayout(row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setHostedWidget(row);
}

// Negative counts become 0; surplus buttons are deleted from the back and new ones are appended,
// so existing segments keep their indexes and settings.
void SegmentedControl::setSegmentCount(int count)
{
    count = std::max(0, count);
    while (segmentCount() > count) {
        delete m_segments.back().button;
        m_segments.pop_back();
    }
    while (segmentCount() < count) {
        Segment segment;
        segment.button = new QToolButton;
        segment.button->setCheckable(true);
        segment.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const int index = segmentCount();
        // The index is captured when the button is made, which stays correct because segments are
        // only added or removed at the end; the button is the context object, so the connection
        // ends when the button is deleted.
        QObject::connect(segment.button, &QToolButton::clicked, segment.button, [this, index] { clickSegment(index); });
        m_layout->addWidget(segment.button);
        m_segments.push_back(segment);
    }
    // A selection past the new end would name no segment, so it falls back to -1 (none).
    if (m_selectedSegment >= count)
        m_selectedSegment = -1;
    refresh();
}

void SegmentedControl::setLabel(const QString& label, int segment)
{
    // Out-of-range indexes are ignored, but the buttons are still refreshed.
    if (valid(segment))
        m_segments[segment].label = label;
    refresh();
}

QString SegmentedControl::labelForSegment(int segment) const
{
    return valid(segment) ? m_segments[segment].label : QString();
}

void SegmentedControl::setImage(const Image& image, int segment)
{
    if (valid(segment))
        m_segments[segment].image = image;
    refresh();
}

void SegmentedControl::setWidth(double width, int segment)
{
    if (valid(segment))
        m_segments[segment].width = std::max(0.0, width);
    refresh();
}

double SegmentedControl::widthForSegment(int segment) const
{
    return valid(segment) ? m_segments[segment].width : 0.0;
}

// No refresh: the menu is not shown on the button, only used when the segment is clicked.
void SegmentedControl::setMenu(const std::shared_ptr<Menu>& menu, int segment)
{
    if (valid(segment))
        m_segments[segment].menu = menu;
}

Menu* SegmentedControl::menuForSegment(int segment) const
{
    return valid(segment) ? m_segments[segment].menu.get() : nullptr;
}

void SegmentedControl::setToolTip(const QString& toolTip, int segment)
{
    if (valid(segment))
        m_segments[segment].toolTip = toolTip;
    refresh();
}

QString SegmentedControl::toolTipForSegment(int segment) const
{
    return valid(segment) ? m_segments[segment].toolTip : QString();
}

void SegmentedControl::setEnabled(bool enabled, int segment)
{
    if (valid(segment))
        m_segments[segment].enabled = enabled;
    refresh();
}

bool SegmentedControl::isEnabledForSegment(int segment) const
{
    return valid(segment) && m_segments[segment].enabled;
}

void SegmentedControl::setSelectedSegment(int segment)
{
    setSelected(true, segment);
}

void SegmentedControl::setSelected(bool selected, int segment)
{
    if (!valid(segment))
        return;
    // In SelectOne and Momentary, selecting clears every other segment first; in SelectAny each
    // segment toggles on its own. Example: SelectOne with segment 2 selected, setSelected(true, 0)
    // clears 2 and makes m_selectedSegment 0.
    if (selected && m_mode != TrackingMode::SelectAny)
        for (Segment& each : m_segments)
            each.selected = false;
    m_segments[segment].selected = selected;
    // Deselecting the segment that m_selectedSegment names resets it to -1; deselecting any other
    // segment leaves it alone.
    if (selected)
        m_selectedSegment = segment;
    else if (m_selectedSegment == segment)
        m_selectedSegment = -1;
    setObjectValue(m_selectedSegment);
    refresh();
}

bool SegmentedControl::isSelectedForSegment(int segment) const
{
    return valid(segment) && m_segments[segment].selected;
}

void SegmentedControl::clickSegment(int segment)
{
    // The refresh puts each button's checked state back to what its segment holds, undoing the
    // toggle a checkable button makes on its own click.
    if (!valid(segment) || !isEnabled() || !m_segments[segment].enabled) {
        refresh();
        return;
    }
    switch (m_mode) {
    case TrackingMode::SelectOne:
        setSelected(true, segment);
        break;
    case TrackingMode::SelectAny:
        setSelected(!m_segments[segment].selected, segment);
        // Overrides the -1 that setSelected leaves after a deselect, so the index always names the
        // last segment clicked.
        m_selectedSegment = segment;
        break;
    case TrackingMode::Momentary:
        // No segment's selected flag changes; only the clicked index is recorded, and refresh
        // keeps every button unchecked.
        m_selectedSegment = segment;
        refresh();
        break;
    }
    userChangedValue(m_selectedSegment, false);
    // A segment with a menu pops it up at the control's origin instead of sending the action.
    if (Menu* menu = m_segments[segment].menu.get(); menu && m_segments[segment].button)
        menu->popUpMenuPositioningItem(nullptr, QPointF(0, 0), this);
    else
        sendAction();
}

void SegmentedControl::refresh()
{
    for (const Segment& segment : m_segments) {
        QToolButton* button = segment.button;
        button->setText(segment.label);
        // A null image sets an empty icon, clearing any earlier one.
        button->setIcon(segment.image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(segment.image.bitmap())));
        button->setToolTip(segment.toolTip);
        button->setEnabled(segment.enabled);
        button->setChecked(segment.selected && m_mode != TrackingMode::Momentary);
        // Only positive widths fix the button width, rounded to whole pixels (40.6 becomes 41);
        // otherwise the expanding size policy decides.
        if (segment.width > 0)
            button->setFixedWidth(int(std::lround(segment.width)));
    }
}

// Slider ----------------------------------------------------------------------------------

Slider::Slider(const QRectF& frame) : Control(frame)
{
    // A frame taller than it is wide gives a vertical slider.
    auto* slider = new QSlider(frame.height() > frame.width() ? Qt::Vertical : Qt::Horizontal);
    slider->setRange(0, SliderSteps);
    setHostedWidget(slider);
    QObject::connect(slider, &QSlider::valueChanged, slider, [this, slider](int step) {
        // m_syncing skips the moves objectValueDidChange makes itself. While the knob is being
        // dragged, released is false, so the action goes out only when continuous. Example: range
        // 0..200, step 2500 gives 50.
        if (!m_syncing)
            moveKnobTo(m_min + (m_max - m_min) * step / SliderSteps, !slider->isSliderDown());
    });
    QObject::connect(slider, &QSlider::sliderReleased, slider, [this] {
        // A non-continuous slider sends its action once, when the drag ends.
        if (!isContinuous())
            sendAction();
    });
    setDoubleValue(0);
}

void Slider::setMinValue(double value)
{
    m_min = value;
    // Repositions the knob for the new range; the stored value itself is not clamped here.
    objectValueDidChange();
}

void Slider::setMaxValue(double value)
{
    m_max = value;
    objectValueDidChange();
}

bool Slider::isVertical() const
{
    return static_cast<QSlider*>(hostedWidget())->orientation() == Qt::Vertical;
}

void Slider::setVertical(bool vertical)
{
    static_cast<QSlider*>(hostedWidget())->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
}

void Slider::setNumberOfTickMarks(int count)
{
    m_ticks = std::max(0, count);
    auto* slider = static_cast<QSlider*>(hostedWidget());
    slider->setTickPosition(m_ticks > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
    // Spreads the marks over the full step range: 5 marks give an interval of 10000 / 4 = 2500.
    slider->setTickInterval(m_ticks > 1 ? SliderSteps / (m_ticks - 1) : 0);
}

void Slider::moveKnobTo(double value, bool released)
{
    // Clamping to the smaller and larger bound keeps a reversed range (min above max) valid for
    // std::clamp.
    const double clamped = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    userChangedValue(clamped, false);
    objectValueDidChange();
    if (isContinuous() || released)
        sendAction();
}

// Maps the stored double back onto the knob; it returns early when no widget is hosted.
void Slider::objectValueDidChange()
{
    auto* slider = static_cast<QSlider*>(hostedWidget());
    if (!slider)
        return;
    m_syncing = true;
    const double span = m_max - m_min;
    // A zero span puts the knob at 0 instead of dividing by zero. Example: range 0..200, value 50
    // gives step 2500.
    slider->setValue(span == 0 ? 0 : int(std::lround((doubleValue() - m_min) / span * SliderSteps)));
    m_syncing = false;
}

// Stepper ---------------------------------------------------------------------------------

Stepper::Stepper(const QRectF& frame) : Control(frame)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up, down}) {
        // Holding an arrow repeats its clicked signal, and each repeat steps once.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    QObject::connect(up, &QToolButton::clicked, up, [this] { stepUp(); });
    QObject::connect(down, &QToolButton::clicked, down, [this] { stepDown(); });
    setHostedWidget(column);
    setDoubleValue(0);
}

// Going past a bound jumps to the opposite end when wrapping, or stops at the bound otherwise;
// this is not modular. With the default 0..59 range, 59 stepped up by 1 gives 0, and 58 stepped up
// by 5 also gives 0, not 4.
void Stepper::step(double delta)
{
    double value = doubleValue() + delta;
    if (value > m_max)
        value = m_wraps ? m_min : m_max;
    else if (value < m_min)
        value = m_wraps ? m_max : m_min;
    userChangedValue(value);
}

} // namespace platform

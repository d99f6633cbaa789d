#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

#include <vector>

class QHBoxLayout;
class QToolButton;

namespace platform {

// A row of segments: selects one, selects any, or acts momentarily (no segment stays
// selected). Each segment has a label, image, width (0 fits), menu, tool tip and enabled flag.
class SegmentedControl : public Control {
public:
    enum class TrackingMode { SelectOne, SelectAny, Momentary };

    explicit SegmentedControl(const QRectF& frame = QRectF());

    TrackingMode trackingMode() const { return m_mode; }
    void setTrackingMode(TrackingMode mode) { m_mode = mode; }
    int segmentCount() const { return static_cast<int>(m_segments.size()); }
    void setSegmentCount(int count);

    void setLabel(const QString& label, int segment);
    QString labelForSegment(int segment) const;
    void setImage(const Image& image, int segment);
    void setWidth(double width, int segment);
    double widthForSegment(int segment) const;
    void setMenu(const std::shared_ptr<Menu>& menu, int segment);
    Menu* menuForSegment(int segment) const;
    void setToolTip(const QString& toolTip, int segment);
    QString toolTipForSegment(int segment) const;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegment(int segment) const;
    using Control::setEnabled;

    // The last segment clicked or selected; −1 for none.
    int selectedSegment() const { return m_selectedSegment; }
    void setSelectedSegment(int segment);
    void setSelected(bool selected, int segment);
    bool isSelectedForSegment(int segment) const;

    // A click on a segment, as the user makes it.
    void clickSegment(int segment);

private:
    struct Segment {
        QString label;
        Image image;
        double width = 0;
        std::shared_ptr<Menu> menu;
        QString toolTip;
        bool enabled = true;
        bool selected = false;
        QToolButton* button = nullptr;
    };
    bool valid(int segment) const { return segment >= 0 && segment < segmentCount(); }
    void refresh();

    TrackingMode m_mode = TrackingMode::SelectOne;
    std::vector<Segment> m_segments;
    int m_selectedSegment = -1;
    QHBoxLayout* m_layout = nullptr;
};

// A horizontal or vertical slider over a range of doubles.
class Slider : public Control {
public:
    explicit Slider(const QRectF& frame = QRectF());
    double minValue() const { return m_min; }
    void setMinValue(double value);
    double maxValue() const { return m_max; }
    void setMaxValue(double value);
    bool isVertical() const;
    void setVertical(bool vertical);
    int numberOfTickMarks() const { return m_ticks; }
    void setNumberOfTickMarks(int count);
    // The user moved the knob to a value (clamped); sent now when continuous, else on release.
    void moveKnobTo(double value, bool released = true);

protected:
    void objectValueDidChange() override;

private:
    double m_min = 0;
    double m_max = 1;
    int m_ticks = 0;
    bool m_syncing = false;
};

// Up and down arrows that step a value within a range, optionally wrapping around.
class Stepper : public Control {
public:
    explicit Stepper(const QRectF& frame = QRectF());
    double minValue() const { return m_min; }
    void setMinValue(double value) { m_min = value; }
    double maxValue() const { return m_max; }
    void setMaxValue(double value) { m_max = value; }
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    bool valueWraps() const { return m_wraps; }
    void setValueWraps(bool wraps) { m_wraps = wraps; }
    void stepUp() { step(m_increment); }
    void stepDown() { step(-m_increment); }

private:
    void step(double delta);
    double m_min = 0;
    double m_max = 59;
    double m_increment = 1;
    bool m_wraps = true;
};

} // namespace platform

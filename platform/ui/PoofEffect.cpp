/*
 * Plays a brief smoke-puff animation in its own small window, centred on a screen point.
 * showPoofEffect creates a frameless, translucent, click-through window and drives it with a
 * PoofAnimation of 0.3 seconds on an ease-out curve. Each frame passes the curved progress to the
 * widget, which repaints its puffs. When the animation ends or is stopped, it closes the widget,
 * and WA_DeleteOnClose then deletes it. A process-wide counter records each start.
 */
#include "platform/ui/PoofEffect.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TimedAnimation.h"

#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QWidget>

#include <array>
#include <atomic>
#include <cmath>

namespace platform {
namespace {

// The window is a square of this many pixels, placed so that its centre falls on the requested
// point.
constexpr int kPoofSide = 64;
constexpr double kPoofDuration = 0.3;

std::atomic<int> g_poofCount{0};

// A ring of soft grey puffs that drift apart, grow and fade as the progress runs to 1.
class PoofWidget : public QWidget {
public:
    // Together, these flags and the attributes below make the window ignore mouse input, take no
    // focus and leave the active window active when shown.
    PoofWidget()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                      | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        resize(kPoofSide, kPoofSide);
    }

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QPointF centre(width() / 2.0, height() / 2.0);
        // At progress 0, the puffs sit 4 px from the centre with a 7 px radius and alpha 220. At
        // progress 1, they sit 22 px out with a 14 px radius and alpha 0.
        const double spread = 4.0 + 18.0 * m_progress;
        const double radius = 7.0 + 7.0 * m_progress;
        const int alpha = int(std::lround(220.0 * (1.0 - m_progress)));
        // The angles are in radians and unevenly spaced around a full turn, so the ring does not
        // look regular.
        constexpr std::array<double, 6> angles{0.3, 1.35, 2.4, 3.4, 4.45, 5.5};
        for (double angle : angles) {
            const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * spread;
            QRadialGradient puff(at, radius);
            puff.setColorAt(0.0, QColor(250, 250, 250, alpha));
            puff.setColorAt(0.7, QColor(200, 200, 200, alpha * 2 / 3));
            // The gradient fades to zero alpha at its rim, so each puff has soft edges.
            puff.setColorAt(1.0, QColor(170, 170, 170, 0));
            painter.setBrush(puff);
            painter.drawEllipse(at, radius, radius);
        }
    }

private:
    double m_progress = 0.0;
};

class PoofAnimation : public TimedAnimation {
public:
    explicit PoofAnimation(PoofWidget* widget) : TimedAnimation(kPoofDuration, AnimationCurve::EaseOut), m_widget(widget) {}
    // Closing also in the destructor ensures the widget does not outlive its animation.
    ~PoofAnimation() override { close(); }

    void setCurrentProgress(double progress) override
    {
        TimedAnimation::setCurrentProgress(progress);
        if (m_widget)
            m_widget->setProgress(currentValue());
    }

protected:
    // The window closes whether the animation runs to its end or is stopped early.
    void didEnd() override { close(); }
    void didStop() override { close(); }

private:
    void close()
    {
        if (m_widget)
            m_widget->close();
        m_widget = nullptr;
    }
    // QPointer becomes null if the widget is deleted elsewhere, and setProgress and close then
    // skip it.
    QPointer<PoofWidget> m_widget;
};

} // namespace

void showPoofEffect(QPointF screenPoint)
{
    ++g_poofCount;
    auto* widget = new PoofWidget;
    const QPointF desktopPoint = Screen::qtGlobalFromScreen(screenPoint); // Qt places windows y down
    // The window's top-left corner is moved back by half the side, so that its centre lands on the
    // rounded point.
    widget->move(int(std::lround(desktopPoint.x())) - kPoofSide / 2, int(std::lround(desktopPoint.y())) - kPoofSide / 2);
    widget->show();
    // The frame driver keeps a running animation alive; the widget closes (and deletes itself) at its end.
    std::make_shared<PoofAnimation>(widget)->startAnimation();
}

int poofEffectCount()
{
    return g_poofCount.load();
}

} // namespace platform

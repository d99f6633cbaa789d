#include "platform/archive/UserDefaults.h"
#include "platform/core/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QStringList>

// Frames stored in the user defaults under a name: "x y width height" of the frame, then the
// visible frame of the screen it was on.
namespace platform {
namespace {

QString rectText(const QRectF& rect)
{
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

std::optional<QRectF> parsedFrame(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4 && parts.size() != 8)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

// A frame that lies on no screen moves onto the main screen's visible frame, its top-left
// corner there, shrunk to fit.
QRectF ontoAScreen(const QRectF& frame)
{
    if (Screen::screenContaining(frame))
        return frame;
    const std::optional<Screen> main = Screen::mainScreen();
    if (!main)
        return frame;
    const QRectF visible = main->visibleFrame();
    const double width = std::min(frame.width(), visible.width());
    const double height = std::min(frame.height(), visible.height());
    return QRectF(visible.x(), visible.y() + visible.height() - height, width, height);
}

} // namespace

QString Window::frameDefaultsKey(const QString& name)
{
    return QStringLiteral("Window Frame ") + name;
}

bool Window::setFrameAutosaveName(const QString& name)
{
    if (name == m_frameAutosaveName)
        return true;
    if (!name.isEmpty())
        for (Window* other : Application::shared().windows())
            if (other != this && other->frameAutosaveName() == name)
                return false;
    m_frameAutosaveName = name;
    if (!name.isEmpty() && !setFrameUsingName(name))
        saveFrameUsingName(name);
    return true;
}

void Window::saveFrameUsingName(const QString& name) const
{
    if (name.isEmpty())
        return;
    const QRectF current = frame();
    const std::optional<Screen> screen = Screen::screenContaining(current);
    const QString text = rectText(current) + (screen ? QLatin1Char(' ') + rectText(screen->visibleFrame()) : QString());
    UserDefaults::standard().setObject(text, frameDefaultsKey(name));
}

bool Window::setFrameUsingName(const QString& name)
{
    const std::optional<QRectF> stored = parsedFrame(UserDefaults::standard().stringForKey(frameDefaultsKey(name)));
    if (!stored)
        return false;
    m_applyingFrame = true; // applying is no move to store
    setFrame(ontoAScreen(*stored));
    m_applyingFrame = false;
    return true;
}

} // namespace platform

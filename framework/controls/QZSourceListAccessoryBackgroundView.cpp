/*
 * Fills its bounds with one colour. That colour follows the source list while the weak reference
 * to the list is alive. Otherwise it depends on whether the view's window is main.
 * setupNotification observes main-window changes on the current window and triggers a redraw each
 * time. The destructor removes the observer only if it was installed.
 */
#include "framework/controls/QZSourceListAccessoryBackgroundView.h"

#include "platform/graphics/SystemColors.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QTreeView>

using platform::Color;

QZSourceListAccessoryBackgroundView::~QZSourceListAccessoryBackgroundView()
{
    if (m_notificationInstalled)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QZSourceListAccessoryBackgroundView::setSourceList(platform::OutlineView* sourceList)
{
    // Setting the same list again causes no redraw.
    if (m_sourceList.get() == sourceList)
        return;
    m_sourceList = sourceList;
    setNeedsDisplay();
}

Color QZSourceListAccessoryBackgroundView::backgroundActiveColor() { return Color::calibratedRGB(213 / 255.0, 221 / 255.0, 229 / 255.0, 1); }

Color QZSourceListAccessoryBackgroundView::backgroundActiveDarkColor()
{
    const Color active = backgroundActiveColor();
    // Each component is 75% of the active colour's, with full alpha.
    return Color::calibratedRGB(active.redComponent() * 0.75, active.greenComponent() * 0.75, active.blueComponent() * 0.75, 1);
}

Color QZSourceListAccessoryBackgroundView::backgroundInactiveColor() { return Color::calibratedRGB(232 / 255.0, 232 / 255.0, 232 / 255.0, 1); }

Color QZSourceListAccessoryBackgroundView::backgroundColor() const
{
    if (platform::OutlineView* list = m_sourceList.get()) {
        // With the source-list highlight style, the colour is the Base colour of the list's Qt
        // view palette; any other style uses the control background colour.
        if (list->selectionHighlightStyle() == platform::TableView::SelectionHighlightStyle::SourceList)
            return Color::fromQColor(list->qtView()->palette().color(QPalette::Base));
        return platform::SystemColors::controlBackground();
    }
    // A view with no window gets the inactive colour.
    return window() && window()->isMainWindow() ? backgroundActiveColor() : backgroundInactiveColor();
}

void QZSourceListAccessoryBackgroundView::setupNotification()
{
    // Without a window nothing is installed, so a later call can still install the observers. Once
    // installed, they stay bound to that first window.
    if (m_notificationInstalled || !window())
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {platform::WindowDidBecomeMainNotification, platform::WindowDidResignMainNotification})
        center.addObserver(this, name, window(), [this](const platform::Notification&) { setNeedsDisplay(); });
    m_notificationInstalled = true;
}

void QZSourceListAccessoryBackgroundView::drawRect(QPainter& painter, const QRectF&)
{
    painter.fillRect(bounds(), backgroundColor().toQColor());
}

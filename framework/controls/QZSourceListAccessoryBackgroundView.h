#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/View.h"

// An opaque view beside a source list that paints the list's background colour, or without
// a list a light blue-grey while its window is main and a light grey otherwise.
class QZSourceListAccessoryBackgroundView : public platform::View {
public:
    explicit QZSourceListAccessoryBackgroundView(const QRectF& frame = QRectF()) : View(frame) {}
    ~QZSourceListAccessoryBackgroundView() override;

    platform::OutlineView* sourceList() const { return m_sourceList.get(); }
    void setSourceList(platform::OutlineView* sourceList);

    platform::Color backgroundColor() const;
    static platform::Color backgroundActiveColor();
    static platform::Color backgroundActiveDarkColor();
    static platform::Color backgroundInactiveColor();

    // Redraws when the window it is in now becomes or stops being main; once.
    void setupNotification();
    void awakeFromNib() override { setupNotification(); }
    bool isOpaque() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    platform::WeakPtr<platform::OutlineView> m_sourceList;
    bool m_notificationInstalled = false;
};

#pragma once

#include "platform/ui/View.h"

class QZMultiSplitView;
class QZMultiSplitLayoutAreaPlaceholderView;

// Draws an area's content itself: told the area's rectangle (relative to the nearest area with a
// background view) whenever the layout changes it.
class QZMultiSplitLayoutAreaPlaceholderViewProxy : public virtual platform::Weakable {
public:
    virtual void multiSplitViewDidChangeFrameOfPlaceholder(QZMultiSplitView& view,
                                                           QZMultiSplitLayoutAreaPlaceholderView& placeholder,
                                                           const QRectF& frame) = 0;
};

// Stands in an area for content that its proxy draws: the area gets no clip view and nothing is
// placed; the proxy hears of the area's rectangle instead. Drawn half-transparent red should it
// ever be shown.
class QZMultiSplitLayoutAreaPlaceholderView : public platform::View {
public:
    explicit QZMultiSplitLayoutAreaPlaceholderView(QZMultiSplitLayoutAreaPlaceholderViewProxy* proxy = nullptr)
        : m_proxy(proxy)
    {
    }
    static QZMultiSplitLayoutAreaPlaceholderView* placeholderViewWithProxy(QZMultiSplitLayoutAreaPlaceholderViewProxy* proxy)
    {
        return new QZMultiSplitLayoutAreaPlaceholderView(proxy);
    }

    QZMultiSplitLayoutAreaPlaceholderViewProxy* proxy() const { return m_proxy.get(); }
    void setProxy(QZMultiSplitLayoutAreaPlaceholderViewProxy* proxy) { m_proxy = proxy; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    platform::WeakPtr<QZMultiSplitLayoutAreaPlaceholderViewProxy> m_proxy;
};

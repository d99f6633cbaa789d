#pragma once

#include "framework/controls/QZMultiSplitView.h"
#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <optional>

// The band above the track editor's table, in the colour of the activity's type. Under a
// window whose title bar overlaps the content it grows by the overlapped height, keeping its
// own height below it, and the client view (the table's area) ends at its bottom edge.
class TrackEditorActivityColorBackgroundView : public platform::View, public QZSplitAreaAppearing {
public:
    explicit TrackEditorActivityColorBackgroundView(const QRectF& frame = QRectF());
    ~TrackEditorActivityColorBackgroundView() override;

    platform::View* clientView() const { return m_clientView; }
    void setClientView(platform::View* view) { m_clientView = view; }
    // The type's colour; none when the type has none (nothing is drawn).
    const std::optional<platform::Color>& bandColor() const { return m_bandColor; }
    void setBandColor(const std::optional<platform::Color>& color);
    double extraHeight() const { return m_extraHeight; }

    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area) override;
    // Follows the window's content layout rectangle.
    void layOutBelowTitleBar();

private:
    platform::View* m_clientView = nullptr;
    std::optional<platform::Color> m_bandColor;
    platform::Window* m_observedLayoutWindow = nullptr;
    double m_height = 0.0;
    double m_extraHeight = 0.0;
    bool m_heightRemembered = false;
};

// The editor's root view: tells every subview that wants it that its split area is about to
// be shown.
class TrackEditorRootView : public platform::View, public QZSplitAreaAppearing {
public:
    using platform::View::View;
    void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area) override;
};

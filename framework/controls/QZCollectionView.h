/*
 * Declares the tile grid view. It keeps the client's content spacing apart from the effective
 * spacing passed to the controller, and remembers which window's layout notices it observes. Most
 * accessors forward to the controller, so they read the controller's state.
 */
#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZMultiSplitView.h"
#include "platform/ui/View.h"

#include <QVariantMap>
#include <memory>

class QZCollectionViewController;
class QZCollectionViewDelegate;
class QZCollectionItemLayer;
namespace platform {
class Object;
using ObjectRef = std::shared_ptr<Object>;
class IndexSet;
}

// The view that windows place to show a tile grid: it owns the grid's controller, shows the
// controller's container layer as its own and hands it settings, bindings and events. Where
// the window's title bar or toolbar overlaps its content, the overlapped part of the view is
// added to the top content spacing and to the scroll bar's top spacing.
class QZCollectionView : public platform::View, public QZSplitAreaAppearing {
public:
    // A null frame gives a controller and container of zero size.
    explicit QZCollectionView(const QRectF& frame = QRectF());
    ~QZCollectionView() override;

    // Non-owning; valid until the view's destructor releases the controller.
    QZCollectionViewController* controller() const { return m_controller.get(); }

    QZCollectionViewDelegate* delegate() const;
    void setDelegate(QZCollectionViewDelegate* delegate);
    bool drawsBackground() const;
    void setDrawsBackground(bool draws);
    bool requiresSelection() const;
    void setRequiresSelection(bool required);
    bool supportsMultiSelection() const;
    void setSupportsMultiSelection(bool supports);
    bool selectionToggleMode() const;
    void setSelectionToggleMode(bool toggles);
    QSizeF itemSize() const;
    void setItemSize(QSizeF size);
    QSizeF itemSpacing() const;
    // With false, the spacing is stored without a relayout until something else updates the tiles.
    void setItemSpacing(QSizeF spacing, bool updateImmediately = true);
    // The spacing in effect: the client's plus any overlap of the window's title bar.
    QZEdgeInsets contentSpacing() const;
    void setContentSpacing(const QZEdgeInsets& spacing);
    // The value last passed to setContentSpacing, without any title-bar overlap.
    const QZEdgeInsets& originalContentSpacing() const { return m_originalContentSpacing; }
    bool showsFadeLayers() const;
    void setShowsFadeLayers(bool shows);
    bool fadesScrollBar() const;
    void setFadesScrollBar(bool fades);
    bool ignoreWindowContentLayoutRect() const { return m_ignoreWindowContentLayoutRect; }
    // Read only when the spacing is recomputed; changing it alone does not relay out.
    void setIgnoreWindowContentLayoutRect(bool ignore) { m_ignoreWindowContentLayoutRect = ignore; }
    bool supportsSections() const;
    void setSupportsSections(bool supports);
    bool pinSectionsToTop() const;
    void setPinSectionsToTop(bool pin);
    double sectionTopSpacing() const;
    void setSectionTopSpacing(double spacing);
    double sectionBottomSpacing() const;
    void setSectionBottomSpacing(double spacing);
    double scrollBarWidth() const;

    QList<platform::ObjectRef> arrangedObjects() const;
    // Empty when no selection is bound, or when the bound value is not an index set.
    std::optional<platform::IndexSet> selectionIndexes() const;
    // The options are accepted, but the controller does not use them.
    void bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
              const QVariantMap& options = {});
    void unbind(const QString& binding);
    void beginChangingContent();
    void finishedChangingContent();
    QZCollectionItemLayer* layerRepresentingItem(const platform::Object* item) const;
    void setBadge(const QString& badge, const platform::Object* item);
    void oneTimeShowLayerAnimation(bool show);
    void oneTimeNeedsEnsureSelectionVisibility(bool ensure);
    void setNeedsDisplayItemLayers();
    void setNeedsDisplayItemLayer(const platform::Object* item);
    void setNeedsDisplaySectionLayers();

    // Events and the responder.
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void scrollWheel(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;
    // The sender is unused; focus moves only when the view is first responder.
    void insertTab(const QString& sender = {});
    void insertBacktab(const QString& sender = {});
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isOpaque() const override;
    void updateTrackingAreas() override;

    // Geometry and the window.
    void setFrameSize(QSizeF size) override;
    void setFrameOrigin(QPointF origin) override;
    void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area = nullptr) override;
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewDidMoveToWindow() override;
    // Reports whether the window main-state observers are registered.
    bool isObservingKeyNotification() const { return m_observingKeyNotification; }

private:
    void windowDidBecomeMainNotification();
    void windowDidResignMainNotification();
    void stopObservingMainNotifications();

    // Shared; the destructor detaches it from the view before releasing it.
    std::shared_ptr<QZCollectionViewController> m_controller;
    QZEdgeInsets m_originalContentSpacing;
    bool m_ignoreWindowContentLayoutRect = false;
    bool m_observingKeyNotification = false;
    // The window whose layout notices are observed, kept so that the observer can later be removed
    // from it.
    platform::Window* m_observedLayoutWindow = nullptr;
};

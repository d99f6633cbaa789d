#pragma once

#include "platform/ui/View.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

class QZMultiSplitClipView;
class QZMultiSplitDividerView;

// Keys of a saved layout, one map per area; stored in the document's preferences.
inline const QString kQZMultiSplitViewAreaNameKey = QStringLiteral("kQZMultiSplitViewAreaNameKey");
inline const QString kQZMultiSplitViewAreaSpaceKey = QStringLiteral("kQZMultiSplitViewAreaSpaceKey");
inline const QString kQZMultiSplitViewAreaMinimumSizeKey = QStringLiteral("kQZMultiSplitViewAreaMinimumSizeKey");
inline const QString kQZMultiSplitViewAreaMaximumSizeKey = QStringLiteral("kQZMultiSplitViewAreaMaximumSizeKey");
inline const QString kQZMultiSplitViewAreaPreferredSizeKey = QStringLiteral("kQZMultiSplitViewAreaPreferredSizeKey");
inline const QString kQZMultiSplitViewAreaSubAreasKey = QStringLiteral("kQZMultiSplitViewAreaSubAreasKey");

class QZMultiSplitLayoutArea;
using QZMultiSplitLayoutAreaRef = std::shared_ptr<QZMultiSplitLayoutArea>;

// One node of a multi-split view's tree: a rectangle either divided along one axis among its
// sub-areas, with dividers between them, or showing one of its own views. Lengths are along the
// parent's axis: heights when the parent divides vertically (sub-areas stacked from the bottom
// up), else widths (from the left). A sub-area is, in this order: hidden (no length, no
// divider), animating (its animated length), fixed-size (its preferred length, shrunk towards its
// minimum when space runs short) or free (a share of what is left by its space weight). The
// sizing pass (QZMultiSplitSizing) fills in the scratch fields below.
//
// An area owns its sub-areas and the views it was given until they are placed in a window: views
// that no superview took are deleted with the area.
class QZMultiSplitLayoutArea {
public:
    using Ref = QZMultiSplitLayoutAreaRef;

    QZMultiSplitLayoutArea() = default;
    ~QZMultiSplitLayoutArea();
    QZMultiSplitLayoutArea(const QZMultiSplitLayoutArea&) = delete;
    QZMultiSplitLayoutArea& operator=(const QZMultiSplitLayoutArea&) = delete;

    // A null name finds nothing and is not saved; 0 for a limit means none; a preferred size
    // above 0 makes the area fixed-size.
    static Ref areaWithName(const QString& name, double space, double minSize, double maxSize, double preferredSize,
                            bool dividesVertically, const std::vector<Ref>& subAreas = {},
                            const std::vector<platform::View*>& views = {}, bool hidden = false,
                            platform::View* backgroundView = nullptr);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    double space() const { return m_space; }
    void setSpace(double space) { m_space = space; }
    double minimumSize() const { return m_minimumSize; }
    void setMinimumSize(double size) { m_minimumSize = size; }
    double maximumSize() const { return m_maximumSize; }
    void setMaximumSize(double size) { m_maximumSize = size; }
    double preferredSize() const { return m_preferredSize; }
    void setPreferredSize(double size) { m_preferredSize = size; }
    bool dividesVertically() const { return m_dividesVertically; }
    void setDividesVertically(bool vertically) { m_dividesVertically = vertically; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool allowsPreferredSizingOverride() const { return m_allowsPreferredSizingOverride; }
    void setAllowsPreferredSizingOverride(bool allows) { m_allowsPreferredSizingOverride = allows; }

    // The tree.
    const std::vector<Ref>& subAreas() const { return m_subAreas; }
    QZMultiSplitLayoutArea* superArea() const { return m_superArea; }
    // Appends the areas and becomes their super-area.
    void addSubAreas(const std::vector<Ref>& areas);
    // The first direct sub-area of that name; null for a null name or none.
    QZMultiSplitLayoutArea* subAreaWithName(const QString& name) const;
    int indexOfSubArea(const QZMultiSplitLayoutArea* area) const;

    // Views. Setting them clears their autoresizing; unless the first is a placeholder, a clip
    // view is made to hold them. The first becomes the active one at construction.
    std::vector<platform::View*> views() const;
    void setViews(const std::vector<platform::View*>& views);
    platform::View* activeView() const { return m_activeView.data(); }
    void setActiveView(platform::View* view);
    QZMultiSplitClipView* clipView() const;
    platform::View* backgroundView() const { return m_backgroundView.data(); }
    void setBackgroundView(platform::View* view);
    // The divider that follows the area; made by the multi-split view on first need.
    QZMultiSplitDividerView* dividerView() const;
    void setDividerView(QZMultiSplitDividerView* view);
    bool hasPlaceholderView() const;

    // Derived answers.
    bool prefersFixedSize() const { return m_preferredSize > 0 && !m_overridePreferredSizing; }
    // Equal non-zero limits never let the area's dividers move.
    bool canResize() const { return m_minimumSize != m_maximumSize || (m_minimumSize == 0 && m_maximumSize == 0); }
    double sizeInArea(const QZMultiSplitLayoutArea& parent) const
    {
        return parent.m_dividesVertically ? m_frame.height() : m_frame.width();
    }
    // This area when it has a background view, else the nearest super-area that has one.
    const QZMultiSplitLayoutArea* nearestBackgroundArea() const;

    // Scratch and state of layout and animation.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    double effectivePreferredSize() const { return m_effectivePreferredSize; }
    void setEffectivePreferredSize(double size) { m_effectivePreferredSize = size; }
    double fixedSize() const { return m_fixedSize; }
    void setFixedSize(double size) { m_fixedSize = size; }
    double currentSize() const { return m_currentSize; }
    void setCurrentSize(double size) { m_currentSize = size; }
    double animatedFixedSize() const { return m_animatedFixedSize; }
    void setAnimatedFixedSize(double size) { m_animatedFixedSize = size; }
    bool isAnimating() const { return m_animating; }
    void setAnimating(bool animating) { m_animating = animating; }
    bool overridePreferredSizing() const { return m_overridePreferredSizing; }
    void setOverridePreferredSizing(bool override) { m_overridePreferredSizing = override; }

    // The saved layout of this area and, recursively, its sub-areas: name (when it has one),
    // space, limits, preferred size and the sub-areas' maps in layout order.
    QVariantMap saveLayout() const;
    // Takes back the space and, where both the area and the map have one above 0, the preferred
    // size; limits always stay as built. Sub-areas restore from the maps that name them; names
    // that match nothing are ignored. A map read from a document may be damaged: a value that
    // is missing, not a number, negative or not finite is skipped and the built value stays.
    void restoreLayout(const QVariantMap& layout);

private:
    QString m_name;
    double m_space = 0.0;
    double m_minimumSize = 0.0;
    double m_maximumSize = 0.0;
    double m_preferredSize = 0.0;
    double m_effectivePreferredSize = 0.0;
    bool m_dividesVertically = false;
    std::vector<Ref> m_subAreas;
    QZMultiSplitLayoutArea* m_superArea = nullptr;
    std::vector<QPointer<platform::View>> m_views;
    QPointer<platform::View> m_activeView;
    QPointer<platform::View> m_clipView;
    QPointer<platform::View> m_backgroundView;
    QPointer<platform::View> m_dividerView;
    bool m_hidden = false;
    QRectF m_frame;
    double m_fixedSize = 0.0;
    double m_currentSize = 0.0;
    double m_animatedFixedSize = 0.0;
    bool m_animating = false;
    bool m_allowsPreferredSizingOverride = false;
    bool m_overridePreferredSizing = false;
};

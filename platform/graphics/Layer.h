#pragma once

#include "platform/graphics/Animation.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace platform {

class Layer;
class TransactionGroup;
using LayerRef = std::shared_ptr<Layer>;
using ActionRef = std::shared_ptr<Animation>;

// What a layer asks of the object that draws it (delegates are not owned).
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    // Draws the layer's content; the painter is y-up in the layer's bounds coordinates.
    virtual void drawLayer(Layer& layer, QPainter& context);
    // Sets the layer's contents itself instead of drawing; answer true when it did.
    virtual bool displayLayer(Layer& layer);
    // std::nullopt: no answer (the layer looks further); a null action: no animation.
    virtual std::optional<ActionRef> actionForLayer(Layer& layer, const QString& key);
    // Whether the layer takes the scale of the window it is shown in.
    virtual bool shouldInheritContentsScale(Layer& layer, double scale);
    virtual void layoutSublayersOfLayer(Layer& layer);
};

// Told when anything under a root layer changed or animated, so it can be drawn again.
class LayerTreeObserver {
public:
    virtual ~LayerTreeObserver() = default;
    virtual void layerTreeChanged() = 0;
};

enum class ContentsGravity {
    Resize, ResizeAspect, ResizeAspectFill, Center,
    Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight, // top is the maximum y
};

// The values a layer shows at this moment: model values with running animations applied.
struct LayerPresentation {
    QPointF position;
    QRectF bounds;
    QTransform transform;
    double opacity = 1.0;
    double zPosition = 0.0;
};

// A node of a tree of drawn rectangles in y-up coordinates. Its bounds are its own
// coordinate space; it sits in its superlayer at `position`, the point where its anchor
// point (in unit coordinates of the bounds, (0, 0) by default: the bottom-left corner)
// lands, turned by `transform` about the anchor. Owned by its superlayer.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    static LayerRef make() { return std::make_shared<Layer>(); }

    // Geometry (position, bounds, transform, opacity and z position animate when changed).
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds);
    QPointF position() const { return m_position; }
    void setPosition(QPointF position);
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(QPointF anchorPoint);
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform& transform);
    QTransform sublayerTransform() const { return m_sublayerTransform; }
    void setSublayerTransform(const QTransform& transform);
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z);
    // The bounds as seen in the superlayer (transform applied).
    QRectF frame() const;
    void setFrame(const QRectF& frame);

    // Appearance.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    const Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // Filters over the layer and its subtree, drawn as one group. Setting them does not
    // animate; a named filter's radius animates under "filters.<name>.inputRadius".
    const std::vector<LayerFilter>& filters() const { return m_filters; }
    void setFilters(const std::vector<LayerFilter>& filters);
    // Filters over what lies beneath the layer within its bounds (a blurred backdrop), applied
    // before the layer draws; "backgroundFilters.<name>.inputRadius" animates a radius.
    const std::vector<LayerFilter>& backgroundFilters() const { return m_backgroundFilters; }
    void setBackgroundFilters(const std::vector<LayerFilter>& filters);
    // How the layer's drawing combines with what lies beneath it.
    enum class CompositingFilter { SourceOver, Plus };
    CompositingFilter compositingFilter() const { return m_compositingFilter; }
    void setCompositingFilter(CompositingFilter filter);
    // The filters as shown now, with running radius animations applied.
    std::vector<LayerFilter> presentedFilters() const;
    std::vector<LayerFilter> presentedBackgroundFilters() const;

    // Contents: an image shown in the bounds, or what the layer drew at its last display. A
    // change of them cross-fades when the layer's action for kContentsKey is a
    // ContentsFadeTransition (presentedContentsFade() then tells the old contents and how far
    // the new ones have come in).
    static const QString kContentsKey;
    const Image& contents() const { return m_contents; }
    void setContents(const Image& image);
    ContentsGravity contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(ContentsGravity gravity);
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale);

    LayerDelegate* delegate() const { return m_delegate; }
    void setDelegate(LayerDelegate* delegate) { m_delegate = delegate; }

    // Drawing: content is drawn only after setNeedsDisplay and kept until the next one.
    void setNeedsDisplay();
    // Marks a part of the bounds as changed; the display still redraws the whole content, but
    // the union of the parts asked for since the last display tells drawers what changed.
    void setNeedsDisplayInRect(const QRectF& rect);
    QRectF needsDisplayRect() const { return m_needsDisplayRect; }
    bool needsDisplay() const { return m_needsDisplay; }
    void displayIfNeeded();
    virtual void display();
    // Draws the content (the delegate's drawLayer by default); y-up, bounds coordinates.
    virtual void drawInContext(QPainter& context);
    // Drawn again at every frame, after the contents (shape layers draw their path here).
    virtual void drawUncached(QPainter& context);
    // Where the layer's own drawing may reach, given its bounds (shape paths may leave them).
    virtual QRectF drawingRect(const QRectF& bounds) const { return bounds; }
    bool needsDisplayOnBoundsChange() const { return m_needsDisplayOnBoundsChange; }
    void setNeedsDisplayOnBoundsChange(bool on) { m_needsDisplayOnBoundsChange = on; }
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // The tree.
    Layer* superlayer() const { return m_superlayer; }
    const std::vector<LayerRef>& sublayers() const { return m_sublayers; }
    void addSublayer(const LayerRef& layer);
    void insertSublayer(const LayerRef& layer, int index);
    void insertSublayerBelow(const LayerRef& layer, const Layer* sibling);
    void insertSublayerAbove(const LayerRef& layer, const Layer* sibling);
    void replaceSublayer(const Layer* old, const LayerRef& replacement);
    void setSublayers(const std::vector<LayerRef>& layers);
    void removeFromSuperlayer();
    bool isDescendantOf(const Layer* ancestor) const;
    // Sublayers in drawing order: by z position, equal ones in list order.
    std::vector<Layer*> sublayersInDrawingOrder() const;

    // Hit testing and conversion (model values). `point` is in the superlayer's coordinates.
    Layer* hitTest(QPointF point);
    bool containsPoint(QPointF point) const; // in own bounds coordinates
    // Maps own bounds coordinates into the superlayer's.
    QTransform transformToSuperlayer() const;
    // Between this layer and another of the same tree (nullptr: the root's superlayer space).
    QPointF convertPointTo(QPointF point, const Layer* layer) const;
    QPointF convertPointFrom(QPointF point, const Layer* layer) const;
    QRectF convertRectTo(const QRectF& rect, const Layer* layer) const;
    QRectF convertRectFrom(const QRectF& rect, const Layer* layer) const;

    // Actions: what a property change runs. Looked up in the delegate, then the table
    // (a null entry means none), then the defaults for the animatable keys.
    void setActions(const QHash<QString, ActionRef>& actions) { m_actions = actions; }
    const QHash<QString, ActionRef>& actions() const { return m_actions; }
    ActionRef actionForKey(const QString& key);
    static ActionRef defaultActionForKey(const QString& key);

    // Animations, keyed; adding under a key replaces the animation there. Empty key: a new unique one.
    void addAnimation(const ActionRef& animation, const QString& key = {});
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    ActionRef animationForKey(const QString& key) const;
    QStringList animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }

    // The values shown now (Clock::current()).
    LayerPresentation presentation() const;
    // While a contents fade runs: the contents shown before the change and how far the new
    // contents have faded in (eased, 0 to 1).
    struct ContentsFade {
        const Image* fromContents = nullptr;
        double progress = 1.0;
    };
    std::optional<ContentsFade> presentedContentsFade() const;
    // What the renderer keeps of the contents between frames, tied to their pixels: whether they
    // are one opaque colour, and a copy resampled to the device pixels they were last drawn at.
    struct ContentsDrawingCache {
        qint64 bitmapKey = 0;
        bool colorKnown = false;
        std::optional<QRgb> opaqueColor;
        std::optional<QRect> paintedPixels; // the box of pixels that are not fully transparent
        QSizeF deviceSize;
        QPointF devicePhase;
        QImage resampled;
    };
    ContentsDrawingCache& contentsDrawingCache() const { return m_contentsDrawingCache; }
    // The shown z position alone: what ordering siblings needs, without the rest.
    double presentedZPosition() const;
    AnimationValue modelValue(const QString& key) const;
    AnimationValue presentationValue(const QString& key) const;

    // The observer of a root layer hears of every change in its tree.
    void setTreeObserver(LayerTreeObserver* observer) { m_treeObserver = observer; }
    Layer* rootLayer();

    // For the animation clock: ends finished animations and asks for a new frame.
    void advanceAnimations(double now);

protected:
    // Tells the tree's observer that something visible changed.
    void didChange();

private:
    struct Running {
        QString key;
        ActionRef animation;
        const BasicAnimation* basic = nullptr; // the animation, when it animates a property
        int property = -1;                     // which one
        double begin = 0.0;
        bool finished = false;
        std::vector<std::shared_ptr<TransactionGroup>> groups;
    };
    void changed(const QString& key, const AnimationValue& before);
    // The fade to run for a contents change now, if the layer has one and actions are on.
    std::shared_ptr<ContentsFadeTransition> contentsFadeAction();
    void runContentsFade(const std::shared_ptr<ContentsFadeTransition>& fade, Image before);
    void runAction(const QString& key, const AnimationValue& before);
    static void endAnimation(Running& running, bool finished, bool fromAnimationFrame);
    std::vector<LayerFilter> presented(const std::vector<LayerFilter>& filters, const QString& keyPrefix) const;
    // Stop handlers may drop the last owner of this layer; held while this layer's code runs.
    LayerRef keepAlive() { return weak_from_this().lock(); }
    void attach(const LayerRef& layer, std::vector<LayerRef>::const_iterator where);


    QRectF m_bounds;
    QPointF m_position;
    QPointF m_anchorPoint{0.0, 0.0};
    QTransform m_transform;
    QTransform m_sublayerTransform;
    double m_zPosition = 0.0;
    double m_opacity = 1.0;
    bool m_hidden = false;
    bool m_masksToBounds = false;
    bool m_needsDisplay = false;
    QRectF m_needsDisplayRect;
    bool m_contentsFromDisplay = false; // drawn by display(), not set as an image
    bool m_needsDisplayOnBoundsChange = false;
    bool m_needsLayout = false;
    QString m_name;
    Color m_backgroundColor;
    Color m_borderColor;
    double m_borderWidth = 0.0;
    double m_cornerRadius = 0.0;
    std::vector<LayerFilter> m_filters;
    std::vector<LayerFilter> m_backgroundFilters;
    CompositingFilter m_compositingFilter = CompositingFilter::SourceOver;
    Image m_contents;
    mutable ContentsDrawingCache m_contentsDrawingCache;
    Image m_fadeFromContents; // the old contents while a contents fade runs
    ContentsGravity m_contentsGravity = ContentsGravity::Resize;
    double m_contentsScale = 1.0;
    LayerDelegate* m_delegate = nullptr;
    Layer* m_superlayer = nullptr;
    std::vector<LayerRef> m_sublayers;
    QHash<QString, ActionRef> m_actions;
    std::vector<Running> m_animations;
    LayerTreeObserver* m_treeObserver = nullptr;
    quint64 m_nextAnimationKey = 0;
};

} // namespace platform

#pragma once

#include "framework/controls/QZMarkerPreferences.h"
#include "framework/drawing/Wobble.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Layer.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QZMarker;
using QZMarkerRef = std::shared_ptr<QZMarker>;
using QZMarkerCompletion = std::function<void()>;

// Marker types: they choose the bubble colours and the text attributes.
enum QZMarkerType : int {
    QZMarkerTypeNormal = 0,
    QZMarkerTypeAttention = 1,
    QZMarkerTypeSelected = 2,
    QZMarkerTypeBackground = 3,
};

// The base of every layer-drawn marker (bubbles, tags, badges, stars, metric boxes, handles)
// over charts, maps, the calendar, value-range bars, tiles and the angle slider. A marker owns
// one layer in a parent layer, frames it from an anchor in two steps (compute the frame, then
// apply it), redraws it only after setNeedsUpdate, and animates its states by layer transforms
// in transactions. Subclasses fill the hooks: what it looks like and where it sits.
//
// Markers are made with std::make_shared (group members and animation steps refer back to
// them weakly). A subclass with its own kind of layer passes its makeLayer() to the protected
// constructor. Main thread only.
class QZMarker : public platform::LayerDelegate, public std::enable_shared_from_this<QZMarker> {
public:
    QZMarker(std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer, double zPosition);
    ~QZMarker() override;
    QZMarker(const QZMarker&) = delete;
    QZMarker& operator=(const QZMarker&) = delete;

    static platform::LayerRef makeLayer();

    // Hooks, with the base's answers.
    virtual void setNeedsUpdateConditionally();  // setNeedsUpdate
    virtual double margin() const;               // 11: room for the shadow on every side
    virtual QSizeF sizeOfContent();              // zero: nothing to show
    virtual bool isGroupable() const;            // false
    virtual bool isGroupableWithMarker(const QZMarker& marker) const; // false
    virtual QVariant groupId() const;            // none
    virtual void drawInRect(QPainter& painter, const QRectF& rect); // nothing
    virtual QTransform activeTransform() const;  // identity, as the five below
    virtual QTransform overdriveTransform() const;
    virtual QTransform underdriveTransform() const;
    virtual QTransform inactiveTransform() const;
    virtual QTransform revealStartTransform() const;
    virtual QTransform revealOverdriveTransform() const;
    virtual void positionLayerFrameWithContentSize(QSizeF contentSize); // the zero frame
    virtual bool supportsActivation() const;     // false
    virtual bool supportsRevealing() const;      // false
    virtual double wobbleDeactivationDuration() const; // 0: no wobble
    virtual void setTintColor(const platform::Color& tintColor);
    // Called after drawInRect when a drawing step recorded a gloss clip path; draws nothing here.
    virtual void drawGlossyEffectInRect(QPainter& painter, const QRectF& rect, const platform::BezierPath& clipPath);
    virtual QTransform wobbleEndTransform() const;

    // Bubble colours by type, or shades of the tint (QZMarkerColors.cpp); none for unknown types.
    virtual platform::Color bubbleBorderColor() const;
    virtual platform::Color bubbleContentColor() const;
    virtual platform::Color bubbleFillStartColor() const;
    virtual platform::Color bubbleFillEndColor() const;
    virtual platform::Color bubbleFillTipColor() const;
    virtual platform::Color bubbleShadowColor() const;
    virtual platform::Color tintedFillStartColor() const;
    virtual platform::Color tintedFillEndColor() const;
    virtual platform::Color tintedFillTipColor() const;
    virtual platform::Color magnifyingGlassRimColor() const;
    virtual platform::Color magnifyingGlassFillColor() const;

    // Drawing primitives for drawInRect (QZMarkerDrawing.cpp); the painter is y-up.
    // The marker fill: a shadow cast by a border-coloured copy of the shape, a flat fill, a 1-point outline.
    void drawMarkerWithStrokePath(QPainter& painter, const platform::BezierPath* strokePath,
                                  const platform::BezierPath& fillPath, bool shadow, double shadowBlurRadius,
                                  double gradientTipOffset);
    void drawArrowWithStartPoint(QPainter& painter, QPointF startPoint, QPointF endPoint, const platform::Color& color,
                                 const platform::Color& reliefColor, const platform::Color& borderColor, bool slim);
    void drawDirectionArrowBackgroundCenteredAt(QPainter& painter, QPointF center, double diameter, bool setGloss);
    void drawDirectionArrowCenteredAt(QPainter& painter, QPointF center, QPointF referencePoint, double diameter,
                                      double arrowLength, bool setGloss, bool fill, bool stroke);
    // The dot fills when `fill` is set and strokes otherwise; `stroke` is not consulted.
    void drawDirectionDotCenteredAt(QPainter& painter, QPointF center, double diameter, bool setGloss, bool fill,
                                    bool stroke);
    void drawMagnifyingLensInRect(QPainter& painter, const QRectF& rect, const platform::Color& rimColor);
    void drawBubbleTipAtBase(QPainter& painter, QPointF base, bool smallSize);
    platform::BezierPath drawBubbleSphereInRect(QPainter& painter, const QRectF& rect);
    // The relief first, moved by bubbleReliefOffset, then the text; both laid out from the rectangle's top.
    void drawText(QPainter& painter, const QString& text, const QRectF& rect,
                  const std::optional<platform::TextAttributes>& textAttributes,
                  const std::optional<platform::TextAttributes>& shadowAttributes);
    void drawText(QPainter& painter, const QString& text, const QRectF& rect);

    // Parent layer and visibility.
    platform::Layer* parentLayer() const;
    void setParentLayer(platform::Layer* parentLayer);
    void removeLayer();
    void setLayerHidden(bool hidden);
    bool isHidden() const;
    void hide();
    void setOpacity(double opacity);
    void setLayerNeedsDisplay();
    void setNeedsUpdate() { m_needsUpdate = true; }
    bool needsUpdate() const { return m_needsUpdate; }

    // Placement: the owner sets the anchor, then calls one of these.
    QSizeF contentSize();
    void moveIntoPlaceWithAnimation(bool animation, QZMarkerCompletion completion = {});
    void moveIntoPlaceNotCommittingLocation();
    void commitLocationWithAnimation(bool animation);
    void updatePositionWithAnimation(bool animation, bool showIfHidden);
    void applyLayerFrameWithContentSize(QSizeF contentSize, bool animation, bool showIfHidden,
                                        QZMarkerCompletion completion);
    void applyLayerFrameWithAnimation(bool animation, bool showIfHidden, QZMarkerCompletion completion);
    // A hook: a marker hosted elsewhere (a layer-host window) places its host first.
    virtual void applyLayerFrame();

    const platform::LayerRef& layer() const { return m_layer; }
    QRectF layerFrame() const { return m_layerFrame; }
    QPointF layerPositionOffset() const { return m_layerPositionOffset; }
    QPointF layerAnchorPoint() const { return m_layerAnchorPoint; }
    QTransform layerTransform() const { return m_layerTransform; }
    bool hasFrame() const;
    QPointF layerPosition() const;
    QSizeF layerSize() const;
    QRectF transformedLayerFrame() const;
    bool isPointInTransformedFrame(QPointF point) const;

    QPointF anchorOrigin() const { return m_anchorOrigin; }
    void setAnchorOrigin(QPointF origin) { m_anchorOrigin = origin; }
    QSizeF anchorDimensions() const { return m_anchorDimensions; }
    void setAnchorDimensions(QSizeF dimensions) { m_anchorDimensions = dimensions; }
    double anchorRadius() const { return m_anchorRadius; }
    void setAnchorRadius(double radius) { m_anchorRadius = radius; }
    int anchorLocation() const { return m_anchorLocation; }
    void setAnchorLocation(int location) { m_anchorLocation = location; }
    QRectF anchorLimits() const { return m_anchorLimits; }
    void setAnchorLimits(const QRectF& limits) { m_anchorLimits = limits; }

    // Z order: the layer's own; inactiveZPosition stays as given at creation.
    double layerZPosition() const;
    void setLayerZPosition(double z);
    double inactiveZPosition() const { return m_inactiveZPosition; }

    // Grouping: a master owns its members; a member knows its master weakly.
    void addGroupMarker(const QZMarkerRef& marker);
    void resetGrouping();
    const std::vector<QZMarkerRef>& group() const { return m_group; }
    void setGroup(std::vector<QZMarkerRef> group) { m_group = std::move(group); }
    QZMarkerRef groupMaster() const { return m_groupMaster.lock(); }
    void setGroupMaster(const QZMarkerRef& master) { m_groupMaster = master; }

    // States and their animations (QZMarkerAnimations.cpp).
    bool isActive() const { return m_isActive; }
    bool activationAnimationIsRunning() const { return m_activationAnimationIsRunning; }
    void activate();
    void deactivate();
    void deactivateAnimation();
    void reveal();
    void conceal();
    static void revealMultipleMarkers(const std::vector<QZMarkerRef>& markers, double growDuration,
                                      double shrinkDuration, QZMarkerCompletion completion);
    void wobbleWithDuration(double duration, QZWobbleStopBlock interruption, QZWobbleDoneBlock completion);
    static void wobbleAnimateMultipleMarkers(const std::vector<QZMarkerRef>& markers, double duration);
    QZMarker* companionMarker() const { return m_companionMarker.lock().get(); }

    // Text and tint.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    const std::optional<platform::TextAttributes>& textAttributes() const { return m_textAttributes; }
    void setTextAttributes(std::optional<platform::TextAttributes> attributes) { m_textAttributes = std::move(attributes); }
    const platform::Color& tintColor() const { return m_tintColor; }
    bool tintColorIsDark() const { return m_tintColorIsDark; }
    bool tintColorIsTranslucent() const { return m_tintColorIsTranslucent; }
    std::optional<platform::TextAttributes> bubbleTextAttr() const;
    std::optional<platform::TextAttributes> bubbleShadowAttr() const;
    double bubbleReliefOffset() const;
    bool wantsPathStroked() const { return m_wantsPathStroked; }
    void setWantsPathStroked(bool stroked) { m_wantsPathStroked = stroked; }
    const std::shared_ptr<QZMarkerPreferences>& preferences() const { return m_preferences; }

    // Layer delegate.
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;

protected:
    QZMarker(std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer, double zPosition,
             platform::LayerRef layer);

    void setLayerFrame(const QRectF& frame) { m_layerFrame = frame; }
    void setLayerPositionOffset(QPointF offset) { m_layerPositionOffset = offset; }
    void setLayerTransform(const QTransform& transform) { m_layerTransform = transform; }
    void setLayerAnchorPoint(QPointF anchorPoint) { m_layerAnchorPoint = anchorPoint; }
    // The companion belongs to the subclass that attaches it.
    void setCompanionMarker(const QZMarkerRef& companion) { m_companionMarker = companion; }
    // Recorded by drawing steps, handed to drawGlossyEffectInRect after drawInRect.
    void setGlossyClippingPath(const platform::BezierPath& path, const QRectF& rect);

private:
    std::weak_ptr<QZMarker> weakSelf() { return weak_from_this(); }
    void runActivationSecondStep();
    void runDeactivationTransforms();

    std::shared_ptr<QZMarkerPreferences> m_preferences;
    platform::LayerRef m_layer;
    QRectF m_layerFrame;
    QPointF m_layerPositionOffset;
    QTransform m_layerTransform;
    QPointF m_layerAnchorPoint{0.0, 0.0};
    QSizeF m_contentSize{0.0, 0.0};
    bool m_needsUpdate = true;
    QPointF m_anchorOrigin;
    QSizeF m_anchorDimensions{0.0, 0.0};
    double m_anchorRadius = 0.0;
    int m_anchorLocation = 0;
    QRectF m_anchorLimits;
    int m_type = QZMarkerTypeNormal;
    platform::Color m_tintColor;
    std::optional<platform::TextAttributes> m_textAttributes;
    bool m_tintColorIsDark = false;
    bool m_tintColorIsTranslucent = false;
    std::optional<platform::BezierPath> m_glossyClippingPath;
    QRectF m_glossyRect;
    std::weak_ptr<QZMarker> m_groupMaster;
    std::vector<QZMarkerRef> m_group;
    std::weak_ptr<QZMarker> m_companionMarker;
    bool m_activationAnimationIsRunning = false;
    bool m_isActive = false;
    double m_inactiveZPosition = 0.0;
    bool m_wantsPathStroked = true;
};

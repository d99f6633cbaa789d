#pragma once

#include "framework/controls/QZMarker.h"
#include "platform/core/Object.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"

#include <QPointF>
#include <QRectF>
#include <QVariantMap>
#include <memory>

namespace platform {
class Event;
class View;
} // namespace platform

class QZAngleSliderViewController;

// Context of the "angle" binding's observation; its value equals its name.
extern const char kQZAngleSliderViewObservedObjectChangeContext[];

// The knob of an angle slider: an 18-point dot on the ring, with the focus ring while the
// slider has the keyboard.
class QZAngleSliderKnobMarker : public QZMarker {
public:
    QZAngleSliderKnobMarker(QZAngleSliderViewController* slider, platform::Layer* parentLayer, double zPosition);

    double margin() const override { return 4.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;

private:
    QZAngleSliderViewController* m_slider;
};

// A circular slider for a direction in degrees: 0 at the top of the ring, growing clockwise,
// kept in [0, 360) when set through the slider. Owns the layers (the ring is its root layer,
// the indicator image turns with the angle), the knob, the value and its "angle" binding.
class QZAngleSliderViewController : public platform::LayerDelegate, public platform::KeyValueObserver {
public:
    static constexpr double kGrabDistance = 10.0;
    static inline const QString kAngleBinding = QStringLiteral("angle");

    QZAngleSliderViewController(platform::View* view, const platform::LayerRef& viewLayer = nullptr);
    ~QZAngleSliderViewController() override;
    QZAngleSliderViewController(const QZAngleSliderViewController&) = delete;
    QZAngleSliderViewController& operator=(const QZAngleSliderViewController&) = delete;

    const platform::LayerRef& rootLayer() const { return m_rootLayer; }
    const platform::LayerRef& indicatorLayer() const { return m_indicatorLayer; }
    QZAngleSliderKnobMarker& knobMarker() const { return *m_knobMarker; }
    double angle() const { return m_angle; }
    void setAngle(double angle);
    bool editable() const { return m_editable; }
    void setEditable(bool editable);
    const platform::Image& indicatorImage() const { return m_indicatorImage; }
    void setIndicatorImage(const platform::Image& image);
    bool isFirstResponder() const { return m_isFirstResponder; }
    void setIsFirstResponder(bool first);
    bool draggingKnob() const { return m_draggingKnob; }

    void setFrameSize(QSizeF size);
    void updateKnob();

    // The "angle" binding; other names are ignored (infoForBinding answers an empty map).
    void bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
              const QVariantMap& options = {});
    void unbind(const QString& binding);
    QVariantMap infoForBinding(const QString& binding) const;
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                const platform::KeyValueChange& change, const void* context) override;

    // Geometry in the owner's bounds.
    QRectF circleRect() const;
    QRectF insideRect() const;
    QPointF knobFrameCenter() const;

    // Drawing.
    void drawBackgroundInRect(QPainter& painter, const QRectF& rect);
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool shouldInheritContentsScale(platform::Layer&, double) override { return true; }

    // Responder and mouse.
    bool acceptsFirstResponder() const { return m_editable; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    QPointF pointFromEvent(const platform::Event& event) const;
    void mouseDown(const platform::Event& event);
    void mouseDragged(const platform::Event& event);
    void mouseUp(const platform::Event& event);
    void respondToMouseExit();
    // The drag step itself, for a point in the owner's coordinates.
    void dragToPoint(QPointF point);

private:
    void storeAngle(double angle);
    QRectF bounds() const;

    platform::View* m_owner;
    platform::LayerRef m_rootLayer;
    std::shared_ptr<QZAngleSliderKnobMarker> m_knobMarker;
    platform::LayerRef m_indicatorLayer;
    double m_angle = 0.0;
    bool m_editable = true;
    platform::Image m_indicatorImage;
    bool m_isFirstResponder = false;
    bool m_draggingKnob = false;
    platform::ObjectRef m_observedObjectForContent;
    QString m_observedKeyPathForContent;
};

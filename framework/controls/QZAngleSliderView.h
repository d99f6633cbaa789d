/*
 * Declares the angle slider view, which owns its controller through a unique_ptr and passes nearly
 * everything to it: the angle, editability, indicator image, bindings, responder changes and mouse
 * events. Only frame size changes, key handling and the Tab actions have logic of their own, in
 * the source file.
 */
#pragma once

#include "framework/controls/QZAngleSliderViewController.h"
#include "platform/ui/Action.h"
#include "platform/ui/View.h"

#include <memory>

// The view of an angle slider: hosts the controller's layers, forwards its properties, the
// binding, the responder and the mouse, and turns keys into angle steps itself (arrows 1°,
// Page Up and Down 10°, End 180°, Home to 0).
class QZAngleSliderView : public platform::View {
    PLATFORM_ACTION_TABLE
public:
    explicit QZAngleSliderView(const QRectF& frame = QRectF());
    ~QZAngleSliderView() override;

    // The constructor always creates the controller, so this reference is valid for the view's
    // whole lifetime.
    QZAngleSliderViewController& controller() const { return *m_controller; }
    double angle() const { return m_controller->angle(); }
    // Goes through the controller's wrapping to 0–360 and its write-back to a bound model.
    void setAngle(double angle) { m_controller->setAngle(angle); }
    bool editable() const { return m_controller->editable(); }
    void setEditable(bool editable) { m_controller->setEditable(editable); }
    const platform::Image& indicatorImage() const { return m_controller->indicatorImage(); }
    void setIndicatorImage(const platform::Image& image) { m_controller->setIndicatorImage(image); }
    // The controller accepts only the angle binding and ignores the options.
    void bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
              const QVariantMap& options = {})
    {
        m_controller->bind(binding, object, keyPath, options);
    }
    void unbind(const QString& binding) { m_controller->unbind(binding); }
    QVariantMap infoForBinding(const QString& binding) const { return m_controller->infoForBinding(binding); }

    void setFrameSize(QSizeF size) override;
    bool acceptsFirstResponder() const override { return m_controller->acceptsFirstResponder(); }
    // Becoming or resigning first responder redraws the knob, so its focus ring appears or
    // disappears.
    bool becomeFirstResponder() override { return m_controller->becomeFirstResponder(); }
    bool resignFirstResponder() override { return m_controller->resignFirstResponder(); }
    void mouseDown(const platform::Event& event) override { m_controller->mouseDown(event); }
    void mouseDragged(const platform::Event& event) override { m_controller->mouseDragged(event); }
    void mouseUp(const platform::Event& event) override { m_controller->mouseUp(event); }
    void keyDown(const platform::Event& event) override;
    void insertTab(const platform::ActionArgument&);
    void insertBacktab(const platform::ActionArgument&);

private:
    // Created in the constructor and destroyed with the view; the controller's destructor removes
    // its observer and its layers.
    std::unique_ptr<QZAngleSliderViewController> m_controller;
};

/*
 * Turns an animation list's object entry into a target and writes each frame's value to it,
 * preferring a held model object, then a watched view's registered animatable property, then a
 * plain Qt property.
 */
#include "framework/controls/QZAnimatedObject.h"

#include "platform/ui/View.h"

QZAnimatedObject QZAnimatedObject::fromVariant(const QVariant& value)
{
    if (platform::ObjectRef object = platform::kvc::toObject(value))
        return QZAnimatedObject(std::move(object));
    if (value.metaType().flags() & QMetaType::PointerToQObject)
        return QZAnimatedObject(value.value<QObject*>());
    return {};
}

void QZAnimatedObject::setValueForKeyPath(const QVariant& value, const QString& keyPath) const
{
    if (m_object) {
        m_object->setValueForKeyPath(value, keyPath);
        return;
    }
    QObject* widget = m_widget.data();
    if (!widget)
        return;
    // A view takes the value only as a double and only for names it registered; other names fall
    // through to the Qt property.
    if (auto* view = dynamic_cast<platform::View*>(widget); view && view->hasAnimatableProperty(keyPath)) {
        view->setAnimatableProperty(keyPath, value.toDouble());
        return;
    }
    widget->setProperty(keyPath.toUtf8().constData(), value);
}

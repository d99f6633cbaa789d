#pragma once

#include "platform/core/Object.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

// The object whose key path a frame animation writes. A model object is held, so that one its
// owner released stays alive until the animation ends; a view or other widget is only watched,
// so that frames for a widget that went away do nothing.
//
// Values reach a model object through key-value coding, so its observers see every step. A view
// takes them as the numeric property it registered for animation under that name; any other
// widget as the Qt property of that name.
class QZAnimatedObject {
public:
    QZAnimatedObject() = default;
    QZAnimatedObject(platform::ObjectRef object) : m_object(std::move(object)) {} // NOLINT: converts like a pointer
    template <class T>
        requires std::is_base_of_v<platform::Object, T>
    QZAnimatedObject(std::shared_ptr<T> object) : m_object(std::move(object)) // NOLINT
    {
    }
    QZAnimatedObject(QObject* widget) : m_widget(widget) {} // NOLINT

    // From the object entry of an animation list: a model object (platform::ObjectRef) or a
    // pointer to a widget; anything else is no object.
    static QZAnimatedObject fromVariant(const QVariant& value);

    // Nothing for no object or a widget that went away.
    void setValueForKeyPath(const QVariant& value, const QString& keyPath) const;

private:
    platform::ObjectRef m_object;
    QPointer<QObject> m_widget;
};

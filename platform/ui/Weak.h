#pragma once

#include <memory>

namespace platform {

// The base of interface objects that others point at without owning them: targets of
// actions, senders, owners of tooltips and tracking areas, next responders. A WeakPtr to
// one reads null once it has been destroyed, so a target, owner or view that went away is
// simply absent. (Model objects use std::weak_ptr instead.)
class Weakable {
public:
    Weakable() : m_alive(std::make_shared<char>(0)) {}
    Weakable(const Weakable&) : Weakable() {} // a copy is another object
    Weakable& operator=(const Weakable&) { return *this; }
    virtual ~Weakable() = default;

    std::weak_ptr<const void> lifetime() const { return m_alive; }

private:
    std::shared_ptr<char> m_alive;
};

// A non-owning pointer to a Weakable object (or to an interface of one) that becomes null
// when the object is destroyed. Main thread only, like the objects it points at.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* object) : m_object(object) // NOLINT: converts like a raw pointer
    {
        if (object)
            m_lifetime = static_cast<const Weakable*>(object)->lifetime();
    }

    T* get() const { return m_lifetime.expired() ? nullptr : m_object; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* m_object = nullptr;
    std::weak_ptr<const void> m_lifetime;
};

} // namespace platform

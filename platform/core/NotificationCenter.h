#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace platform {

// A posted notification: its name, the object that posted it (an identity, or null)
// and user info.
struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;

    template <class T>
    T* objectAs() const { return static_cast<T*>(const_cast<void*>(object)); }
};

class NotificationObservation;

// Named notifications delivered synchronously on the posting thread, to observers of
// that name (or of every name) and that object (or of every object). Observers that
// need the main thread hop there themselves.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // An empty name observes every name; a null object observes every sender.
    // `owner` groups observations for removeObserver(owner).
    quint64 addObserver(const void* owner, const QString& name, const void* object, Handler handler);
    // The same, ended when the returned token is destroyed.
    [[nodiscard]] NotificationObservation observe(const QString& name, const void* object, Handler handler);

    void removeObserver(quint64 id);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const QString& name, const void* object);

    void post(const Notification& notification);
    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class NotificationObservation {
public:
    NotificationObservation() = default;
    NotificationObservation(NotificationCenter* center, quint64 id) : m_center(center), m_id(id) {}
    NotificationObservation(NotificationObservation&& other) noexcept;
    NotificationObservation& operator=(NotificationObservation&& other) noexcept;
    ~NotificationObservation() { reset(); }
    void reset();

private:
    NotificationCenter* m_center = nullptr;
    quint64 m_id = 0;
};

} // namespace platform

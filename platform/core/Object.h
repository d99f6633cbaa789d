#pragma once

#include "platform/core/IndexSet.h"
#include "platform/core/KeyValueCoding.h"

namespace platform {

enum ObservingOption : unsigned {
    ObservingOptionNew = 0x01,
    ObservingOptionOld = 0x02,
    ObservingOptionInitial = 0x04,
    ObservingOptionPrior = 0x08,
};
using ObservingOptions = unsigned;

enum class ChangeKind { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

// What an observer is told about one change.
struct KeyValueChange {
    ChangeKind kind = ChangeKind::Setting;
    QVariant oldValue;  // with ObservingOptionOld; removed or replaced items for to-many changes
    QVariant newValue;  // with ObservingOptionNew; inserted or replacing items for to-many changes
    IndexSet indexes;   // to-many changes only
    bool isPrior = false;
};

class KeyValueObserver {
public:
    virtual ~KeyValueObserver() = default;
    virtual void observeValueForKeyPath(const QString& keyPath, Object* object, const KeyValueChange& change,
                                        const void* context) = 0;
};

class KeyValueObservation;
struct ObservationInfo;

// The base of model objects: key-value coding over a per-class key table and
// key-value observation delivered synchronously on the changing thread. Objects are
// owned through std::shared_ptr; observation state costs nothing until observed.
// Not thread-safe: an object is changed and observed on one thread at a time.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const KeyTable& staticKeyTable();
    virtual const KeyTable& keyTable() const { return staticKeyTable(); }

    // Key-value coding. An unknown key goes to valueForUndefinedKey/setValueForUndefinedKey,
    // which raise UndefinedKeyException unless a subclass handles the key.
    QVariant valueForKey(const QString& key) const;
    void setValueForKey(const QVariant& value, const QString& key);
    bool hasKey(const QString& key) const { return keyTable().find(key) != nullptr; }
    // Dotted paths through related objects and dictionaries; lists map over their items;
    // "@count", "@sum", "@avg", "@min" and "@max" aggregate a list.
    QVariant valueForKeyPath(const QString& keyPath) const;
    void setValueForKeyPath(const QVariant& value, const QString& keyPath);

    virtual QVariant valueForUndefinedKey(const QString& key) const;
    virtual void setValueForUndefinedKey(const QVariant& value, const QString& key);
    // Nil given to a scalar key; raises InvalidArgumentException unless overridden.
    virtual void setNilValueForKey(const QString& key);

    // Key-value observation.
    void addObserver(KeyValueObserver* observer, const QString& keyPath, ObservingOptions options = 0,
                     const void* context = nullptr);
    void removeObserver(KeyValueObserver* observer, const QString& keyPath, const void* context);
    void removeObserver(KeyValueObserver* observer, const QString& keyPath);
    // Observation by a function; the returned token ends it when destroyed.
    [[nodiscard]] KeyValueObservation observe(const QString& keyPath, ObservingOptions options,
                                              std::function<void(const KeyValueChange&)> handler);

    void willChangeValueForKey(const QString& key)
    {
        if (m_observation)
            willChange(ChangeKind::Setting, nullptr, key);
    }
    void didChangeValueForKey(const QString& key)
    {
        if (m_observation)
            didChange(ChangeKind::Setting, nullptr, key);
    }
    void willChange(ChangeKind kind, const IndexSet& indexes, const QString& key)
    {
        if (m_observation)
            willChange(kind, &indexes, key);
    }
    void didChange(ChangeKind kind, const IndexSet& indexes, const QString& key)
    {
        if (m_observation)
            didChange(kind, &indexes, key);
    }

    bool isObserved() const { return m_observation != nullptr; }

protected:
    // Assigns and notifies observers of `key`, even when the value is unchanged.
    template <class T, class U>
    void setAndNotify(T& field, U&& value, const QString& key)
    {
        willChangeValueForKey(key);
        field = std::forward<U>(value);
        didChangeValueForKey(key);
    }

private:
    friend struct ObservationInfo;
    friend class KeyValueObservation;
    void willChange(ChangeKind kind, const IndexSet* indexes, const QString& key);
    void didChange(ChangeKind kind, const IndexSet* indexes, const QString& key);
    ObservationInfo& observationInfo();

    std::shared_ptr<ObservationInfo> m_observation;
};

// Ends an observation made with Object::observe when destroyed (or on reset()).
class KeyValueObservation {
public:
    KeyValueObservation() = default;
    KeyValueObservation(KeyValueObservation&& other) noexcept;
    KeyValueObservation& operator=(KeyValueObservation&& other) noexcept;
    ~KeyValueObservation();
    void reset();
    bool isActive() const;

private:
    friend class Object;
    class FunctionObserver;
    KeyValueObservation(Object* object, std::weak_ptr<ObservationInfo> info, std::unique_ptr<KeyValueObserver> observer,
                        QString keyPath);
    Object* m_object = nullptr;
    std::weak_ptr<ObservationInfo> m_info;
    std::unique_ptr<KeyValueObserver> m_observer;
    QString m_keyPath;
};

} // namespace platform

/*
 * Implements key-value coding and observation for Object. Values are read and written through
 * per-class KeyTable accessors. Dotted paths are walked step by step across objects, maps, hashes
 * and lists, with "@" operators aggregating lists. Observation state lives in an ObservationInfo
 * created on first use, which holds flat registrations, PathObserver helpers for dotted paths, and
 * forwarders that turn changes of affecting paths into changes of dependent keys.
 * willChange/didChange pairs are counted per key so only the outermost pair notifies, and
 * KeyValueObservation tokens watch that state through a weak reference.
 */
#include "platform/core/Object.h"

#include "platform/core/Exception.h"

#include <QVarLengthArray>

#include <algorithm>

namespace platform {

// ---------------------------------------------------------------------------
// Key tables

const KeyAccessor* KeyTable::find(const QString& key) const
{
    // Walks from this class's table up through its parents, so an entry in a subclass hides the
    // same key in a superclass.
    for (const KeyTable* table = this; table; table = table->m_parent) {
        auto found = table->m_accessors.constFind(key);
        if (found != table->m_accessors.constEnd())
            return &found.value();
    }
    return nullptr;
}

QStringList KeyTable::keys() const
{
    // Parent keys come first, followed by keys new to this table. A key redefined here keeps its
    // inherited position.
    QStringList all = m_parent ? m_parent->keys() : QStringList();
    for (auto it = m_accessors.constBegin(); it != m_accessors.constEnd(); ++it)
        if (!all.contains(it.key()))
            all.append(it.key());
    return all;
}

QStringList KeyTable::keyPathsAffecting(const QString& key) const
{
    // Dependencies accumulate: paths declared by a superclass and by this class both apply, and
    // duplicates are not removed.
    QStringList paths = m_parent ? m_parent->keyPathsAffecting(key) : QStringList();
    paths += m_dependencies.value(key);
    return paths;
}

ObjectRef kvc::toObject(const QVariant& value)
{
    // Only a QVariant holding exactly an ObjectRef counts as an object; any other stored type
    // gives null.
    if (value.metaType() == QMetaType::fromType<ObjectRef>())
        return value.value<ObjectRef>();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Observation state

namespace {

// Kept flat, in the order made: a large document makes hundreds of thousands of these at once.
// The serial tells a registration still in place from one removed while changes are delivered.
struct Registration {
    KeyValueObserver* observer = nullptr;
    QString key;
    // Computed once at registration, so lookups compare the hash before comparing the strings.
    size_t keyHash = 0;
    ObservingOptions options = 0;
    const void* context = nullptr;
    // Taken from ObservationInfo::lastSerial, which only grows.
    quint64 serial = 0;

    bool isFor(const QString& other, size_t otherHash) const { return keyHash == otherHash && key == other; }
};

struct PendingChange {
    // The number of willChange calls for this key not yet matched by a didChange.
    int depth = 0;
    QVariant oldValue;
};

QVariant safeValueForKey(const Object& object, const QString& key)
{
    // Observation reads values through these wrappers, so an undefined key becomes an invalid
    // QVariant instead of an exception raised inside a notification.
    try {
        return object.valueForKey(key);
    } catch (const Exception&) {
        return {};
    }
}

QVariant safeValueForKeyPath(const Object& object, const QString& keyPath)
{
    try {
        return object.valueForKeyPath(keyPath);
    } catch (const Exception&) {
        return {};
    }
}

QVariant itemsAt(const QVariant& collection, const IndexSet& indexes)
{
    const QVariantList all = collection.toList();
    QVariantList items;
    // Indexes past the end of the list are skipped, so the result can be shorter than the set. For
    // example, a list of 3 items with indexes {1, 4} gives one item.
    for (qsizetype index : indexes)
        if (index < all.size())
            items.append(all.at(index));
    return items;
}

} // namespace

// Observes a dotted key path: the first key on the owner, the rest on whatever object
// the first key currently holds, re-attached whenever the first key changes.
class PathObserver final : public KeyValueObserver {
public:
    PathObserver(Object* owner, KeyValueObserver* target, QString keyPath, ObservingOptions options, const void* context)
        : owner(owner), target(target), fullPath(std::move(keyPath)), options(options), context(context), forward(this)
    {
        // Built only for paths that contain a dot, so dot is never negative. For example, "a.b.c"
        // gives firstKey "a" and rest "b.c".
        const qsizetype dot = fullPath.indexOf(QLatin1Char('.'));
        firstKey = fullPath.left(dot);
        rest = fullPath.mid(dot + 1);
    }
    ~PathObserver() override { detach(); }

    void attach()
    {
        child = kvc::toObject(safeValueForKey(*owner, firstKey));
        // Initial is dropped because addObserver sends the initial value of the whole path itself.
        // Prior is forced on, and Forward filters prior changes out again unless the target asked
        // for them.
        if (child)
            child->addObserver(&forward, rest, (options & ~ObservingOptionInitial) | ObservingOptionPrior, nullptr);
    }
    void detach()
    {
        if (child)
            child->removeObserver(&forward, rest, nullptr);
        child.reset();
    }

    void observeValueForKeyPath(const QString&, Object*, const KeyValueChange& change, const void*) override
    {
        // Prior changes here come from the first-key registration on the owner, so the old value
        // of the full path is read before the first key changes.
        if (change.isPrior) {
            if (options & ObservingOptionOld)
                oldValue = safeValueForKeyPath(*owner, fullPath);
            if (options & ObservingOptionPrior) {
                KeyValueChange prior;
                prior.isPrior = true;
                if (options & ObservingOptionOld)
                    prior.oldValue = oldValue;
                target->observeValueForKeyPath(fullPath, owner, prior, context);
            }
            return;
        }
        // The first key may now hold another object, so the child registration moves to it before
        // the new value is read.
        detach();
        attach();
        KeyValueChange done;
        if (options & ObservingOptionOld)
            done.oldValue = std::exchange(oldValue, QVariant());
        if (options & ObservingOptionNew)
            done.newValue = safeValueForKeyPath(*owner, fullPath);
        target->observeValueForKeyPath(fullPath, owner, done, context);
    }

    // Changes below the first key arrive here and go to the target as changes of the full path.
    struct Forward final : KeyValueObserver {
        explicit Forward(PathObserver* path) : path(path) {}
        void observeValueForKeyPath(const QString&, Object*, const KeyValueChange& change, const void*) override
        {
            if (change.isPrior && !(path->options & ObservingOptionPrior))
                return;
            path->target->observeValueForKeyPath(path->fullPath, path->owner, change, path->context);
        }
        PathObserver* path;
    };

    Object* owner;
    KeyValueObserver* target;
    QString fullPath;
    QString firstKey;
    QString rest;
    ObservingOptions options;
    const void* context;
    Forward forward;
    ObjectRef child;
    QVariant oldValue;
};

// Turns changes of the key paths a key depends on into changes of that key.
class DependencyForwarder final : public KeyValueObserver {
public:
    DependencyForwarder(Object* owner, QString key, QStringList paths)
        : owner(owner), key(std::move(key)), paths(std::move(paths))
    {
    }
    void start()
    {
        // Prior is requested so each change of an affecting path produces both a willChange and a
        // didChange on the dependent key.
        for (const QString& path : paths)
            owner->addObserver(this, path, ObservingOptionPrior, nullptr);
    }
    void stop()
    {
        for (const QString& path : paths)
            owner->removeObserver(this, path, nullptr);
    }
    void observeValueForKeyPath(const QString&, Object*, const KeyValueChange& change, const void*) override
    {
        if (change.isPrior)
            owner->willChangeValueForKey(key);
        else
            owner->didChangeValueForKey(key);
    }

    Object* owner;
    QString key;
    QStringList paths;
    // Counts the registrations of the key that share this forwarder; the forwarder stops when the
    // count reaches zero.
    int users = 0;
};

struct ObservationInfo {
    explicit ObservationInfo(Object* owner) : owner(owner) {}
    ~ObservationInfo()
    {
        // Path observers are destroyed first, because their destructors detach from child objects.
        paths.clear();
        for (auto& forwarder : dependencies)
            forwarder->stop();
        dependencies.clear();
    }

    void addSimple(KeyValueObserver* observer, const QString& key, ObservingOptions options, const void* context)
    {
        // A small first reservation, since many objects with few registrations each can exist at
        // once.
        if (registrations.empty())
            registrations.reserve(4);
        registrations.push_back(Registration{observer, key, qHash(key), options, context, ++lastSerial});
        // Each registration of a key takes one use of that key's dependency forwarder, and
        // removeSimple releases it.
        retainDependencies(key);
    }

    // The latest matching registration goes, as the observer made them.
    bool removeSimple(KeyValueObserver* observer, const QString& key, const void* context, bool anyContext)
    {
        const size_t hash = qHash(key);
        // Searching from the back removes the most recent matching registration.
        for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
            const Registration& registration = *it;
            if (registration.observer == observer && registration.isFor(key, hash) &&
                (anyContext || registration.context == context)) {
                // std::next(it).base() turns the reverse iterator into the forward iterator of the
                // same element.
                registrations.erase(std::next(it).base());
                releaseDependencies(key);
                return true;
            }
        }
        return false;
    }

    // Serials only grow and removal keeps the order, so the list stays sorted by serial.
    bool isRegistered(quint64 serial) const
    {
        const auto found = std::lower_bound(registrations.begin(), registrations.end(), serial,
                                            [](const Registration& entry, quint64 wanted) { return entry.serial < wanted; });
        return found != registrations.end() && found->serial == serial;
    }

    void retainDependencies(const QString& key)
    {
        auto found = dependencies.find(key);
        if (found != dependencies.end()) {
            ++(*found)->users;
            return;
        }
        // The forwarder observes the affecting paths on the owner itself. For example, if key
        // "total" depends on "items", changes of "items" are announced as changes of "total".
        const QStringList affecting = owner->keyTable().keyPathsAffecting(key);
        // Keys without dependencies get no map entry, so releaseDependencies later finds nothing
        // to release.
        if (affecting.isEmpty())
            return;
        auto forwarder = std::make_shared<DependencyForwarder>(owner, key, affecting);
        forwarder->users = 1;
        dependencies.insert(key, forwarder);
        forwarder->start();
    }

    void releaseDependencies(const QString& key)
    {
        auto found = dependencies.find(key);
        if (found == dependencies.end() || --(*found)->users > 0)
            return;
        auto forwarder = *found;
        dependencies.erase(found);
        // The local copy keeps the forwarder alive while stop removes its registrations.
        forwarder->stop();
    }

    void deliver(const QString& key, const KeyValueChange& change)
    {
        struct Target {
            KeyValueObserver* observer;
            ObservingOptions options;
            const void* context;
            quint64 serial;
        };
        // Observers may add or remove registrations while they are told: the ones to tell are
        // taken first, and one removed meanwhile is skipped.
        QVarLengthArray<Target, 4> targets;
        const size_t hash = qHash(key);
        for (const Registration& registration : registrations)
            if (registration.isFor(key, hash))
                targets.append({registration.observer, registration.options, registration.context, registration.serial});
        for (const Target& target : targets) {
            // isRegistered binary-searches by serial, so a registration removed by an earlier
            // observer in this loop is not told.
            if (!isRegistered(target.serial))
                continue;
            if (change.isPrior && !(target.options & ObservingOptionPrior))
                continue;
            // Each observer receives only the old and new values its options asked for.
            KeyValueChange filtered;
            filtered.kind = change.kind;
            filtered.indexes = change.indexes;
            filtered.isPrior = change.isPrior;
            if (target.options & ObservingOptionOld)
                filtered.oldValue = change.oldValue;
            if (target.options & ObservingOptionNew)
                filtered.newValue = change.newValue;
            target.observer->observeValueForKeyPath(key, owner, filtered, target.context);
        }
    }

    // The union of the options of the key's observers; 0 when nobody observes it.
    ObservingOptions optionsFor(const QString& key) const
    {
        ObservingOptions options = 0;
        const size_t hash = qHash(key);
        for (const Registration& registration : registrations)
            if (registration.isFor(key, hash))
                options |= registration.options | ObservingOptionInitial; // non-zero: observed
        return options;
    }

    PendingChange& pendingFor(const QString& key)
    {
        for (auto& [pendingKey, change] : pending)
            if (pendingKey == key)
                return change;
        pending.emplace_back(key, PendingChange{});
        return pending.back().second;
    }

    void dropPending(const QString& key)
    {
        std::erase_if(pending, [&](const auto& entry) { return entry.first == key; });
    }

    // False while an outer will/did pair of the same key is still open.
    bool takePending(const QString& key, QVariant& oldValue)
    {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->first != key)
                continue;
            // Each didChange undoes one willChange. For example, with will, will, did, did on one
            // key, the first did brings the depth from 2 to 1 and returns false; the second
            // reaches 0 and delivers.
            if (--it->second.depth > 0)
                return false;
            oldValue = std::move(it->second.oldValue);
            pending.erase(it);
            return true;
        }
        // With no pending entry, willChange found no observer at that time, so didChange goes on
        // and checks the observers itself.
        return true;
    }

    Object* owner;
    std::vector<Registration> registrations;
    quint64 lastSerial = 0;
    std::vector<std::pair<QString, PendingChange>> pending; // changes under way, usually one
    std::vector<std::unique_ptr<PathObserver>> paths;
    QHash<QString, std::shared_ptr<DependencyForwarder>> dependencies;
};

// ---------------------------------------------------------------------------
// Object

Object::Object() = default;

Object::~Object()
{
    // Path observers detach from their child objects before the rest of the observation state is
    // released.
    if (m_observation) {
        m_observation->paths.clear();
        m_observation.reset();
    }
}

const KeyTable& Object::staticKeyTable()
{
    static const KeyTable table;
    return table;
}

QVariant Object::valueForKey(const QString& key) const
{
    // The key is looked up in this class's table or an ancestor's. Otherwise valueForUndefinedKey
    // decides, and Object's own version raises.
    if (const KeyAccessor* accessor = keyTable().find(key))
        return accessor->get(*this);
    return valueForUndefinedKey(key);
}

void Object::setValueForKey(const QVariant& value, const QString& key)
{
    const KeyAccessor* accessor = keyTable().find(key);
    // A read-only key has no setter, so writing to it is handled as an undefined key.
    if (accessor && accessor->set) {
        accessor->set(*this, value);
        return;
    }
    setValueForUndefinedKey(value, key);
}

QVariant Object::valueForUndefinedKey(const QString& key) const
{
    raise(UndefinedKeyException, QStringLiteral("this class is not key value coding-compliant for the key %1.").arg(key));
}

void Object::setValueForUndefinedKey(const QVariant&, const QString& key)
{
    raise(UndefinedKeyException, QStringLiteral("this class is not key value coding-compliant for the key %1.").arg(key));
}

void Object::setNilValueForKey(const QString& key)
{
    raise(InvalidArgumentException, QStringLiteral("could not set nil as the value for the key %1.").arg(key));
}

namespace {

QVariant valueOfKey(const QVariant& container, const QString& key);

QVariant aggregate(const QVariantList& items, const QString& op)
{
    // @count counts every item, including invalid ones. The other operators skip items that are
    // invalid or cannot be converted to double.
    if (op == QLatin1String("@count"))
        return QVariant::fromValue(static_cast<qint64>(items.size()));
    double sum = 0.0;
    qsizetype numbers = 0;
    QVariant best;
    for (const QVariant& item : items) {
        if (!item.isValid())
            continue;
        bool ok = false;
        const double value = item.toDouble(&ok);
        if (!ok)
            continue;
        sum += value;
        ++numbers;
        // @min keeps the item with the smallest value and any other operator keeps the largest,
        // and ties keep the earlier item. For example, items 3, "7" and "x" give @sum 10, @avg 5,
        // and @max the stored "7".
        const bool better = !best.isValid() || (op == QLatin1String("@min") ? value < best.toDouble() : value > best.toDouble());
        if (better)
            best = item;
    }
    if (op == QLatin1String("@sum"))
        return sum;
    if (op == QLatin1String("@avg"))
        return numbers ? QVariant(sum / static_cast<double>(numbers)) : QVariant();
    if (op == QLatin1String("@min") || op == QLatin1String("@max"))
        return best;
    // An unknown "@" name raises only after the loop has run.
    raise(UndefinedKeyException, QStringLiteral("unsupported collection operator %1").arg(op));
}

QVariant valueOfPath(const QVariant& start, QStringList components)
{
    QVariant current = start;
    while (!components.isEmpty()) {
        const QString key = components.takeFirst();
        if (key.startsWith(QLatin1Char('@'))) {
            QVariantList items = current.toList();
            if (!components.isEmpty()) {
                const QStringList rest = components;
                components.clear();
                for (QVariant& item : items)
                    item = valueOfPath(item, rest);
            }
            return aggregate(items, key);
        }
        current = valueOfKey(current, key);
        // An invalid step ends the walk with nil instead of reading further keys.
        if (!current.isValid())
            return {};
    }
    return current;
}

QVariant valueOfKey(const QVariant& container, const QString& key)
{
    // Objects use their own key coding and maps and hashes use their entries. Lists apply the key
    // to each item and give a list of the results. Anything else gives nil.
    if (ObjectRef object = kvc::toObject(container))
        return object->valueForKey(key);
    if (container.metaType() == QMetaType::fromType<QVariantMap>())
        return container.toMap().value(key);
    if (container.metaType() == QMetaType::fromType<QVariantHash>())
        return container.toHash().value(key);
    if (container.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList mapped;
        for (const QVariant& item : container.toList())
            mapped.append(valueOfKey(item, key));
        return mapped;
    }
    return {};
}

} // namespace

QVariant Object::valueForKeyPath(const QString& keyPath) const
{
    const qsizetype dot = keyPath.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return valueForKey(keyPath);
    QStringList components = keyPath.split(QLatin1Char('.'));
    // The first component uses this object's own valueForKey, so an undefined first key raises.
    // Later steps through maps, hashes or other non-object values give nil instead.
    const QVariant first = valueForKey(components.takeFirst());
    return valueOfPath(first, components);
}

void Object::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    // Splits at the last dot: the part before it is read as a path and must yield an object, which
    // receives the last key. Otherwise nothing is set.
    const qsizetype dot = keyPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        setValueForKey(value, keyPath);
        return;
    }
    if (ObjectRef target = kvc::toObject(valueForKeyPath(keyPath.left(dot))))
        target->setValueForKey(value, keyPath.mid(dot + 1));
}

ObservationInfo& Object::observationInfo()
{
    // Created lazily, so objects that are never observed carry no observation state.
    if (!m_observation)
        m_observation = std::make_shared<ObservationInfo>(this);
    return *m_observation;
}

void Object::addObserver(KeyValueObserver* observer, const QString& keyPath, ObservingOptions options, const void* context)
{
    ObservationInfo& info = observationInfo();
    if (keyPath.contains(QLatin1Char('.'))) {
        // A dotted path is watched through a PathObserver, registered on the first key with Prior
        // only so it can capture old values before that key changes. The info owns the helper.
        auto path = std::make_unique<PathObserver>(this, observer, keyPath, options, context);
        info.addSimple(path.get(), path->firstKey, ObservingOptionPrior, nullptr);
        path->attach();
        info.paths.push_back(std::move(path));
    } else {
        info.addSimple(observer, keyPath, options, context);
    }
    // The initial notification goes straight to the caller's observer, carrying the value of the
    // whole path when New was requested.
    if (options & ObservingOptionInitial) {
        KeyValueChange initial;
        if (options & ObservingOptionNew)
            initial.newValue = safeValueForKeyPath(*this, keyPath);
        observer->observeValueForKeyPath(keyPath, this, initial, context);
    }
}

void Object::removeObserver(KeyValueObserver* observer, const QString& keyPath, const void* context)
{
    if (!m_observation)
        return;
    ObservationInfo& info = *m_observation;
    if (!keyPath.contains(QLatin1Char('.'))) {
        info.removeSimple(observer, keyPath, context, false);
        return;
    }
    auto& paths = info.paths;
    // The latest path observer with the same target, path and context is removed, matching
    // removeSimple's order.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        PathObserver& path = **it;
        if (path.target == observer && path.fullPath == keyPath && path.context == context) {
            // Its first-key registration is removed before it is erased; destroying it detaches it
            // from its child.
            info.removeSimple(&path, path.firstKey, nullptr, false);
            paths.erase(std::next(it).base());
            return;
        }
    }
}

void Object::removeObserver(KeyValueObserver* observer, const QString& keyPath)
{
    if (!m_observation)
        return;
    ObservationInfo& info = *m_observation;
    if (!keyPath.contains(QLatin1Char('.'))) {
        info.removeSimple(observer, keyPath, nullptr, true);
        return;
    }
    for (auto it = info.paths.rbegin(); it != info.paths.rend(); ++it) {
        if ((*it)->target == observer && (*it)->fullPath == keyPath) {
            // Recurses with the context that was found, which then takes the dotted branch of the
            // other overload.
            removeObserver(observer, keyPath, (*it)->context);
            return;
        }
    }
}

void Object::willChange(ChangeKind kind, const IndexSet* indexes, const QString& key)
{
    std::shared_ptr<ObservationInfo> info = m_observation; // kept alive while observers run
    // For an unobserved key this scan is the only cost: no pending entry is made and no value is
    // read.
    const ObservingOptions wanted = info->optionsFor(key);
    if (!wanted)
        return;
    PendingChange& pending = info->pendingFor(key);
    // A nested willChange for the same key only deepens the count, so only the outermost pair
    // notifies.
    if (pending.depth++ > 0)
        return;
    KeyValueChange prior;
    prior.kind = kind;
    prior.isPrior = true;
    if (indexes)
        prior.indexes = *indexes;
    // Insertions have no old items. For indexed changes other than Setting, only the affected
    // items are kept; for example, removing {0, 2} from [a, b, c] keeps [a, c].
    if ((wanted & ObservingOptionOld) && kind != ChangeKind::Insertion) {
        const QVariant value = safeValueForKey(*this, key);
        pending.oldValue = indexes && kind != ChangeKind::Setting ? itemsAt(value, *indexes) : value;
        prior.oldValue = pending.oldValue;
    }
    // The old value is stored even without Prior, so that didChange can deliver it.
    if (!(wanted & ObservingOptionPrior))
        return;
    try {
        info->deliver(key, prior);
    } catch (...) {
        // No didChange follows a failed willChange: an open pending change would mute the key.
        info->dropPending(key);
        throw;
    }
}

void Object::didChange(ChangeKind kind, const IndexSet* indexes, const QString& key)
{
    std::shared_ptr<ObservationInfo> info = m_observation;
    // The options are read first; takePending then decides whether this is the outermost
    // didChange.
    const ObservingOptions wanted = info->optionsFor(key);
    QVariant oldValue;
    if (!info->takePending(key, oldValue))
        return; // an outer change of the same key is still under way
    if (!wanted)
        return;
    KeyValueChange change;
    change.kind = kind;
    change.oldValue = std::move(oldValue);
    if (indexes)
        change.indexes = *indexes;
    // Removed items no longer exist, so a removal carries no new value.
    if (kind != ChangeKind::Removal && (wanted & ObservingOptionNew)) {
        const QVariant value = safeValueForKey(*this, key);
        change.newValue = indexes && kind != ChangeKind::Setting ? itemsAt(value, *indexes) : value;
    }
    info->deliver(key, change);
}

// ---------------------------------------------------------------------------
// Function observations

class KeyValueObservation::FunctionObserver final : public KeyValueObserver {
public:
    explicit FunctionObserver(std::function<void(const KeyValueChange&)> handler)
        : handler(std::make_shared<std::function<void(const KeyValueChange&)>>(std::move(handler)))
    {
    }
    void observeValueForKeyPath(const QString&, Object*, const KeyValueChange& change, const void*) override
    {
        const auto keep = handler; // the handler may end its own observation
        (*keep)(change);
    }
    std::shared_ptr<std::function<void(const KeyValueChange&)>> handler;
};

KeyValueObservation Object::observe(const QString& keyPath, ObservingOptions options,
                                    std::function<void(const KeyValueChange&)> handler)
{
    using FunctionObserver = KeyValueObservation::FunctionObserver;
    auto observer = std::make_unique<FunctionObserver>(std::move(handler));
    FunctionObserver* raw = observer.get();
    // The info must exist before the token takes its weak reference; addObserver below would
    // create it only after the token was made.
    observationInfo();
    // The token owns the FunctionObserver and addObserver gets only the raw pointer, so the
    // observer lives as long as the token keeps it.
    KeyValueObservation token(this, m_observation, std::move(observer), keyPath);
    addObserver(raw, keyPath, options, nullptr);
    return token;
}

KeyValueObservation::KeyValueObservation(Object* object, std::weak_ptr<ObservationInfo> info,
                                         std::unique_ptr<KeyValueObserver> observer, QString keyPath)
    : m_object(object), m_info(std::move(info)), m_observer(std::move(observer)), m_keyPath(std::move(keyPath))
{
}

KeyValueObservation::KeyValueObservation(KeyValueObservation&& other) noexcept = default;

KeyValueObservation& KeyValueObservation::operator=(KeyValueObservation&& other) noexcept
{
    if (this != &other) {
        reset();
        m_object = other.m_object;
        m_info = std::move(other.m_info);
        m_observer = std::move(other.m_observer);
        m_keyPath = std::move(other.m_keyPath);
        other.m_object = nullptr;
    }
    return *this;
}

KeyValueObservation::~KeyValueObservation()
{
    reset();
}

void KeyValueObservation::reset()
{
    // An expired weak reference means the object's observation state has been destroyed, so there
    // is no registration left to remove.
    if (m_observer && !m_info.expired())
        m_object->removeObserver(m_observer.get(), m_keyPath, nullptr);
    m_observer.reset();
    m_info.reset();
    m_object = nullptr;
}

bool KeyValueObservation::isActive() const
{
    return m_observer && !m_info.expired();
}

} // namespace platform

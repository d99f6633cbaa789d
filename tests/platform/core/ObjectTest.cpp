/*
 * Tests Object key-value coding and observing through Sample. Sample's static key table maps
 * string keys to its getters and setters, marks items and summary read-only, and makes summary
 * depend on name and child.name. Scalar setters go through setAndNotify, and list edits wrap the
 * mutation in willChange and didChange, which gives observers old, new, prior and per-index
 * changes. Recorder keeps every callback with its key path and context for checking. The tests
 * cover reads, writes, key paths, collection operators, observing options, dependent keys,
 * re-targeted path observation, to-many changes, and registrations changed during delivery.
 */
#include "platform/core/Exception.h"
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

namespace {

// The context is compared by address, not by its text.
inline const QString kSampleChangeContext = QStringLiteral("kSampleChangeContext");

class Sample : public Object {
    PLATFORM_KEY_TABLE
public:
    QString name() const { return m_name; }
    // setAndNotify notifies even when the value is unchanged, as ObserverGetsOldNewPriorAndContext
    // checks.
    void setName(const QString& name) { setAndNotify(m_name, name, QStringLiteral("name")); }
    double distance() const { return m_distance; }
    void setDistance(double distance) { setAndNotify(m_distance, distance, QStringLiteral("distance")); }
    std::optional<double> heartRate() const { return m_heartRate; }
    void setHeartRate(std::optional<double> rate) { setAndNotify(m_heartRate, rate, QStringLiteral("heartRate")); }
    Ref<Sample> child() const { return m_child; }
    void setChild(Ref<Sample> child) { setAndNotify(m_child, std::move(child), QStringLiteral("child")); }
    QList<Ref<Sample>> items() const { return m_items; }
    // summary is built from two keys and has no setter, so observers only hear of it through the
    // dependsOn entry.
    QString summary() const { return m_name + QLatin1Char('/') + (m_child ? m_child->name() : QString()); }

    void insertItem(Ref<Sample> item, qsizetype index)
    {
        // willChange runs before the insert and didChange after it, both naming the one affected
        // index.
        const IndexSet at{index};
        willChange(ChangeKind::Insertion, at, QStringLiteral("items"));
        m_items.insert(index, std::move(item));
        didChange(ChangeKind::Insertion, at, QStringLiteral("items"));
    }
    void removeItemAt(qsizetype index)
    {
        const IndexSet at{index};
        // The removal's old value holds the removed element, which only exists before removeAt
        // runs, so willChange has to come first.
        willChange(ChangeKind::Removal, at, QStringLiteral("items"));
        m_items.removeAt(index);
        didChange(ChangeKind::Removal, at, QStringLiteral("items"));
    }
    // A null QVariant set on distance reaches this hook, because a plain double has no empty
    // state; 0.0 stands in for it. Other keys go to Object's own handling.
    void setNilValueForKey(const QString& key) override
    {
        if (key == QLatin1String("distance"))
            setDistance(0.0);
        else
            Object::setNilValueForKey(key);
    }

private:
    QString m_name;
    double m_distance = 0.0;
    // With an optional, a null QVariant reads as invalid and clears the value on write.
    std::optional<double> m_heartRate;
    Ref<Sample> m_child;
    QList<Ref<Sample>> m_items;
};

const KeyTable& Sample::staticKeyTable()
{
    // Built once and chained to Object's table. Each property pairs a getter with a setter, and
    // readOnly keys throw an Exception on write. dependsOn makes changes to name or child.name,
    // including swapping the child itself, notify summary's observers.
    static const KeyTable table = KeyTableBuilder<Sample>(&Object::staticKeyTable())
                                      .property(QStringLiteral("name"), &Sample::name, &Sample::setName)
                                      .property(QStringLiteral("distance"), &Sample::distance, &Sample::setDistance)
                                      .property(QStringLiteral("heartRate"), &Sample::heartRate, &Sample::setHeartRate)
                                      .property(QStringLiteral("child"), &Sample::child, &Sample::setChild)
                                      .readOnly(QStringLiteral("items"), &Sample::items)
                                      .readOnly(QStringLiteral("summary"), &Sample::summary)
                                      .dependsOn(QStringLiteral("summary"), {QStringLiteral("name"), QStringLiteral("child.name")})
                                      .build();
    return table;
}

Ref<Sample> sample(const QString& name)
{
    auto s = std::make_shared<Sample>();
    s->setName(name);
    return s;
}

struct Recorder : KeyValueObserver {
    struct Call {
        QString keyPath;
        KeyValueChange change;
        const void* context;
    };
    std::vector<Call> calls;
    void observeValueForKeyPath(const QString& keyPath, Object*, const KeyValueChange& change, const void* context) override
    {
        // Stores the arguments by value, so tests can inspect callbacks after the fact.
        calls.push_back({keyPath, change, context});
    }
};

} // namespace

TEST(ObjectTest, KeyValueCodingReadsAndWritesPropertiesAndPaths)
{
    auto parent = sample(QStringLiteral("run"));
    parent->setChild(sample(QStringLiteral("lap")));
    parent->setValueForKey(12.5, QStringLiteral("distance"));
    EXPECT_DOUBLE_EQ(parent->distance(), 12.5);
    EXPECT_EQ(parent->valueForKeyPath(QStringLiteral("child.name")).toString(), QStringLiteral("lap"));
    // The path walks to child and sets name on that object.
    parent->setValueForKeyPath(QStringLiteral("split"), QStringLiteral("child.name"));
    EXPECT_EQ(parent->child()->name(), QStringLiteral("split"));

    EXPECT_FALSE(parent->valueForKey(QStringLiteral("heartRate")).isValid());
    // An int QVariant is converted into the optional<double>.
    parent->setValueForKey(150, QStringLiteral("heartRate"));
    EXPECT_EQ(parent->heartRate(), 150.0);
    parent->setValueForKey(QVariant(), QStringLiteral("heartRate"));
    EXPECT_FALSE(parent->heartRate().has_value());

    parent->setValueForKey(QVariant(), QStringLiteral("distance")); // nil on a scalar goes to the hook
    EXPECT_DOUBLE_EQ(parent->distance(), 0.0);
    // Reading an unknown key throws, as does writing a read-only one.
    EXPECT_THROW(parent->valueForKey(QStringLiteral("nope")), Exception);
    EXPECT_THROW(parent->setValueForKey(1, QStringLiteral("summary")), Exception);
}

TEST(ObjectTest, CollectionOperatorsAggregateLists)
{
    auto parent = sample(QStringLiteral("run"));
    for (double d : {1.0, 5.0, 3.0}) {
        auto item = sample(QString());
        item->setDistance(d);
        // Appending at the current size goes through insertItem, so each add is a tracked
        // insertion.
        parent->insertItem(item, parent->items().size());
    }
    // @count takes no trailing key. The others read distance from each item: the sum is 1 + 5 + 3
    // = 9, the max is 5 and the average is 9 / 3 = 3.
    EXPECT_EQ(parent->valueForKeyPath(QStringLiteral("items.@count")).toLongLong(), 3);
    EXPECT_DOUBLE_EQ(parent->valueForKeyPath(QStringLiteral("items.@sum.distance")).toDouble(), 9.0);
    EXPECT_DOUBLE_EQ(parent->valueForKeyPath(QStringLiteral("items.@max.distance")).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(parent->valueForKeyPath(QStringLiteral("items.@avg.distance")).toDouble(), 3.0);
}

TEST(ObjectTest, ObserverGetsOldNewPriorAndContext)
{
    auto object = sample(QStringLiteral("a"));
    Recorder recorder;
    object->addObserver(&recorder, QStringLiteral("name"),
                        ObservingOptionOld | ObservingOptionNew | ObservingOptionPrior, &kSampleChangeContext);
    object->setName(QStringLiteral("b"));
    // With Prior, one set gives two calls: first a prior call carrying only the old value, then
    // the normal call carrying both values and the context.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_TRUE(recorder.calls[0].change.isPrior);
    EXPECT_EQ(recorder.calls[0].change.oldValue.toString(), QStringLiteral("a"));
    EXPECT_FALSE(recorder.calls[1].change.isPrior);
    EXPECT_EQ(recorder.calls[1].change.oldValue.toString(), QStringLiteral("a"));
    EXPECT_EQ(recorder.calls[1].change.newValue.toString(), QStringLiteral("b"));
    EXPECT_EQ(recorder.calls[1].context, &kSampleChangeContext);

    object->setName(QStringLiteral("b")); // equal values still notify
    EXPECT_EQ(recorder.calls.size(), 4u);
    // Removal must name the same observer, key and context as the registration.
    object->removeObserver(&recorder, QStringLiteral("name"), &kSampleChangeContext);
    object->setName(QStringLiteral("c"));
    EXPECT_EQ(recorder.calls.size(), 4u);
}

TEST(ObjectTest, InitialOptionDeliversCurrentValueAtOnce)
{
    auto object = sample(QStringLiteral("start"));
    QVariant seen;
    // Initial delivers the current value from inside observe, before any change.
    auto token = object->observe(QStringLiteral("name"), ObservingOptionInitial | ObservingOptionNew,
                                 [&](const KeyValueChange& change) { seen = change.newValue; });
    EXPECT_EQ(seen.toString(), QStringLiteral("start"));
}

TEST(ObjectTest, DependentKeyHearsOneChangePerChangeOfWhatItDependsOn)
{
    auto object = sample(QStringLiteral("run"));
    auto child = sample(QStringLiteral("lap"));
    object->setChild(child);
    std::vector<QString> values;
    auto token = object->observe(QStringLiteral("summary"), ObservingOptionNew,
                                 [&](const KeyValueChange& change) { values.push_back(change.newValue.toString()); });
    object->setName(QStringLiteral("ride"));
    child->setName(QStringLiteral("split"));
    object->setChild(sample(QStringLiteral("other"))); // changes child.name through the first key
    child->setName(QStringLiteral("detached"));         // no longer reachable: no change
    // Three changes give three values, and the detached child's rename adds none.
    const std::vector<QString> expected{QStringLiteral("ride/lap"), QStringLiteral("ride/split"), QStringLiteral("ride/other")};
    EXPECT_EQ(values, expected);
    // Once the token is reset, a dependency change no longer reaches the callback.
    token.reset();
    object->setName(QStringLiteral("quiet"));
    EXPECT_EQ(values.size(), 3u);
}

TEST(ObjectTest, KeyPathObservationFollowsTheRelatedObject)
{
    auto object = sample(QStringLiteral("run"));
    auto first = sample(QStringLiteral("one"));
    object->setChild(first);
    Recorder recorder;
    // Observing the path also watches the current child, and replacing the child moves that watch
    // to the new one.
    object->addObserver(&recorder, QStringLiteral("child.name"), ObservingOptionOld | ObservingOptionNew);
    first->setName(QStringLiteral("uno"));
    // The swap reports one change, with uno as old and two as new.
    object->setChild(sample(QStringLiteral("two")));
    first->setName(QStringLiteral("ignored"));
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].keyPath, QStringLiteral("child.name"));
    EXPECT_EQ(recorder.calls[0].change.oldValue.toString(), QStringLiteral("one"));
    EXPECT_EQ(recorder.calls[0].change.newValue.toString(), QStringLiteral("uno"));
    EXPECT_EQ(recorder.calls[1].change.oldValue.toString(), QStringLiteral("uno"));
    EXPECT_EQ(recorder.calls[1].change.newValue.toString(), QStringLiteral("two"));
    object->removeObserver(&recorder, QStringLiteral("child.name"));
    object->child()->setName(QStringLiteral("three"));
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST(ObjectTest, ToManyChangesReportKindIndexesAndItems)
{
    auto object = sample(QStringLiteral("run"));
    object->insertItem(sample(QStringLiteral("a")), 0);
    Recorder recorder;
    object->addObserver(&recorder, QStringLiteral("items"), ObservingOptionOld | ObservingOptionNew);
    auto inserted = sample(QStringLiteral("b"));
    // Index 1 in a one-element list appends.
    object->insertItem(inserted, 1);
    object->removeItemAt(0);
    ASSERT_EQ(recorder.calls.size(), 2u);
    const KeyValueChange& insertion = recorder.calls[0].change;
    EXPECT_EQ(insertion.kind, ChangeKind::Insertion);
    // The change's value lists hold only the affected elements: the inserted item here, the
    // removed one below.
    EXPECT_EQ(insertion.indexes, IndexSet{1});
    ASSERT_EQ(insertion.newValue.toList().size(), 1);
    // The helpers unwrap list elements back to Sample references for comparison.
    EXPECT_EQ(kvc::toObject(insertion.newValue.toList().first()), inserted);
    const KeyValueChange& removal = recorder.calls[1].change;
    EXPECT_EQ(removal.kind, ChangeKind::Removal);
    EXPECT_EQ(removal.indexes, IndexSet{0});
    EXPECT_EQ(kvc::fromVariant<Ref<Sample>>(removal.oldValue.toList().first())->name(), QStringLiteral("a"));
}

TEST(ObjectTest, ObserverMayRemoveItselfWhileBeingNotified)
{
    auto object = sample(QStringLiteral("a"));
    int calls = 0;
    KeyValueObservation token;
    // The callback resets its own token mid-delivery. That first delivery still completes, and the
    // second set does not call back.
    token = object->observe(QStringLiteral("name"), 0, [&](const KeyValueChange&) {
        ++calls;
        token.reset();
    });
    object->setName(QStringLiteral("b"));
    object->setName(QStringLiteral("c"));
    EXPECT_EQ(calls, 1);
}

// Many keys and observers share one object's list: each change reaches only its key's current
// observers, in the order they came, and a removal takes only the registration it names.
TEST(ObjectTest, ObserversRemovedOrAddedDuringDeliveryAndByContext)
{
    auto object = sample(QStringLiteral("a"));
    Recorder later, other;
    const int first = 1, second = 2;
    object->addObserver(&other, QStringLiteral("distance"), ObservingOptionNew, &first);
    object->addObserver(&other, QStringLiteral("distance"), ObservingOptionNew, &second);
    int told = 0;
    // remover is registered before later, so it runs first on each change.
    KeyValueObservation remover = object->observe(QStringLiteral("name"), 0, [&](const KeyValueChange&) {
        if (++told == 1) {
            // Removed and made anew before its turn: this change is not its own.
            object->removeObserver(&later, QStringLiteral("name"), &first);
            object->addObserver(&later, QStringLiteral("name"), ObservingOptionNew, &second);
        }
    });
    object->addObserver(&later, QStringLiteral("name"), ObservingOptionNew, &first);

    object->setName(QStringLiteral("b"));
    EXPECT_TRUE(later.calls.empty());
    object->setName(QStringLiteral("c"));
    ASSERT_EQ(later.calls.size(), 1u);
    EXPECT_EQ(later.calls[0].context, &second);
    EXPECT_EQ(later.calls[0].change.newValue.toString(), QStringLiteral("c"));

    // Removing by context &first leaves the &second registration of the same observer and key.
    object->removeObserver(&other, QStringLiteral("distance"), &first);
    object->setDistance(3.0);
    ASSERT_EQ(other.calls.size(), 1u);
    EXPECT_EQ(other.calls[0].context, &second);
    // Recorders hold no token, so their remaining registrations are removed by hand.
    object->removeObserver(&later, QStringLiteral("name"), &second);
    object->removeObserver(&other, QStringLiteral("distance"), &second);
}

TEST(ObjectTest, TokenOutlivingItsObjectIsHarmless)
{
    KeyValueObservation token;
    {
        auto object = sample(QStringLiteral("a"));
        token = object->observe(QStringLiteral("name"), 0, [](const KeyValueChange&) {});
        // The token goes inactive when its object is destroyed, and resetting it afterwards is
        // harmless.
        EXPECT_TRUE(token.isActive());
    }
    EXPECT_FALSE(token.isActive());
    token.reset();
}

TEST(ObjectTest, ObserverThrowingBeforeAChangeDoesNotMuteTheKey)
{
    auto object = sample(QStringLiteral("a"));
    bool thrown = false;
    QStringList heard;
    // The first prior call throws out of setName, so b is never delivered as a new value. The
    // change to c is still delivered normally afterwards.
    auto token = object->observe(QStringLiteral("name"), ObservingOptionPrior | ObservingOptionNew, [&](const KeyValueChange& change) {
        if (change.isPrior && !thrown) {
            thrown = true;
            throw std::runtime_error("refused");
        }
        if (!change.isPrior)
            heard << change.newValue.toString();
    });
    EXPECT_THROW(object->setName(QStringLiteral("b")), std::runtime_error);
    object->setName(QStringLiteral("c"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("c")});
}

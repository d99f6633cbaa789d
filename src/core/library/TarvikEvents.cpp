/*
 * Keeps the document's ordered event list, observes the listed events for undo and archives the
 * list. Additions and removals go through insertEvent and removeEventAt, which bracket the change
 * with willChange and didChange on items so list observers see the index. Each addition or removal
 * registers a record whose value is the event. Property changes of observed events arrive in
 * observeValueForKeyPath and are recorded with their old value. executeUndo replays both kinds of
 * record, and each recorded change marks the list dirty.
 */
#include "src/core/library/TarvikEvents.h"

#include "src/core/library/UndoRecord.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/IndexSet.h"
#include "platform/core/UndoManager.h"

#include <mutex>

using Events = TarvikEvents;

namespace {

const QString kEventsItemsKey = QStringLiteral("items");
constexpr platform::ObservingOptions kEventsOldAndNew = platform::ObservingOptionOld | platform::ObservingOptionNew;

} // namespace

const platform::KeyTable& Events::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Events>(&Object::staticKeyTable()).readOnly(kEventsItemsKey, &Events::items).build();
    return table;
}

Events::~TarvikEvents()
{
    // Observers are removed here so that events which outlive the list stop notifying it.
    stopObservingData();
}

const QStringList& Events::observedKeys()
{
    // timeOfDay is not listed. It shares date's value and depends on it, so observing it too would
    // record one change twice.
    static const QStringList keys{QStringLiteral("name"),  QStringLiteral("location"), QStringLiteral("date"),
                                  QStringLiteral("notes"), QStringLiteral("allDay"),   QStringLiteral("duration")};
    return keys;
}

void Events::insertEvent(const TarvikEvent::Ref& event, qsizetype index)
{
    // The index is not range checked here; callers pass m_items.size() or an index found by
    // indexOf.
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Insertion, at, kEventsItemsKey);
    m_items.insert(index, event);
    didChange(platform::ChangeKind::Insertion, at, kEventsItemsKey);
}

void Events::removeEventAt(qsizetype index)
{
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Removal, at, kEventsItemsKey);
    m_items.removeAt(index);
    didChange(platform::ChangeKind::Removal, at, kEventsItemsKey);
}

void Events::addEvent(const TarvikEvent::Ref& event)
{
    if (!event)
        return;
    // Always appends at the end, so undoing a removal puts the event last rather than back at its
    // old index.
    insertEvent(event, m_items.size());
    registerUndoForEvent(event, kTarvikDataChangeEventAdded);
    startObservingEvent(*event);
}

void Events::removeEvents(const ItemList& events)
{
    for (const TarvikEvent::Ref& event : events) {
        // Events not in the list are skipped. A duplicate in events is skipped the second time
        // because it was already removed.
        const qsizetype index = m_items.indexOf(event);
        if (index < 0)
            continue;
        // Observation stops first, so the removal itself is not seen as a property change.
        stopObservingEvent(*event);
        registerUndoForEvent(event, kTarvikDataChangeEventRemoved);
        removeEventAt(index);
    }
}

void Events::startObservingData()
{
    // Goes through startObservingEvent, which skips events already observed; unlike the equipment
    // store, the list keeps no on/off flag.
    for (const TarvikEvent::Ref& event : std::as_const(m_items))
        startObservingEvent(*event);
}

void Events::stopObservingData()
{
    for (const TarvikEvent::Ref& event : std::as_const(m_items))
        stopObservingEvent(*event);
}

// Each event is observed at most once, whichever way it joined.
void Events::startObservingEvent(TarvikEvent& event)
{
    // Tracked by address, so adding an event again or restarting observation never doubles its
    // observers.
    if (m_observedEvents.contains(&event))
        return;
    m_observedEvents.insert(&event);
    for (const QString& key : observedKeys())
        event.addObserver(this, key, kEventsOldAndNew, &kTarvikEventPropertyChangeContext);
}

void Events::stopObservingEvent(TarvikEvent& event)
{
    // remove returns false for events not observed, which makes stopping them do nothing.
    if (!m_observedEvents.remove(&event))
        return;
    for (const QString& key : observedKeys())
        event.removeObserver(this, key, &kTarvikEventPropertyChangeContext);
}

void Events::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                    const platform::KeyValueChange& change, const void* context)
{
    // Every change of an observed key is recorded with its old value.
    if (context == &kTarvikEventPropertyChangeContext && object)
        registerUndo(object->shared_from_this(), keyPath, change.oldValue);
}

QVariantMap Events::makeUndoDictionaryForObject(const platform::ObjectRef& object, const QString& keyPath,
                                                const QVariant& value)
{
    return ::makeUndoDictionaryForObject(object, keyPath, value);
}

void Events::registerUndoForEvent(const TarvikEvent::Ref& event, const QString& change)
{
    // On the list itself, with the event as the value; executeUndo tells additions from removals
    // by the key path.
    registerUndo(shared_from_this(), change, platform::kvc::toVariant(event));
}

void Events::registerUndo(const platform::ObjectRef& object, const QString& keyPath, const QVariant& value)
{
    if (!m_undoManager)
        return;
    // The action holds a shared reference, which keeps the list alive for as long as the undo
    // manager keeps the action.
    auto self = std::static_pointer_cast<Events>(shared_from_this());
    m_undoManager->registerUndo(this, [self, record = makeUndoDictionaryForObject(object, keyPath, value)] {
        self->executeUndo(record);
    });
    m_isDirty = true;
}

void Events::executeUndo(const QVariantMap& record)
{
    const platform::ObjectRef object = undoRecordObject(record);
    const QString keyPath = undoRecordKeyPath(record);
    const QVariant value = undoRecordValue(record);
    if (object.get() == this) {
        // A record on the list whose value is not an event is ignored.
        const auto event = platform::kvc::fromVariant<TarvikEvent::Ref>(value);
        if (!event)
            return;
        if (keyPath == kTarvikDataChangeEventAdded)
            removeEvents({event});
        else if (keyPath == kTarvikDataChangeEventRemoved)
            addEvent(event);
    } else if (const auto event = std::dynamic_pointer_cast<TarvikEvent>(object)) {
        // Setting the old value back fires the list's observation, which records the value being
        // replaced as the redo.
        event->setValueForKey(value, keyPath);
    }
}

void Events::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The event class is registered first, so the list's decoder can find TarvikEvent.
        TarvikEvent::registerCoding();
        platform::registerCodingClass<Events>(QStringLiteral("TarvikEvents"), platform::ArchiveClass::Object,
                                              &Events::decode);
    });
}

void Events::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QList<platform::CodedValue> items;
    for (const TarvikEvent::Ref& event : m_items)
        items.append(platform::CodedValue(event));
    coder.encodeObject(platform::CodedValue::array(std::move(items), true), kEventsItemsKey);
}

Events::Ref Events::decode(platform::KeyedUnarchiver& coder)
{
    auto events = std::make_shared<Events>();
    const platform::CodedValue items =
        decodeMutableArrayOfObjectsOfClass(coder, QStringLiteral("TarvikEvent"), kEventsItemsKey);
    for (const platform::CodedValue& item : items.items())
        if (auto event = item.objectAs<TarvikEvent>())
            events->m_items.append(std::move(event));
    return events;
}

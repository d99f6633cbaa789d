#pragma once

#include "src/core/library/TarvikEvent.h"

#include <QSet>
#include <QVariantMap>

namespace platform {
class UndoManager;
} // namespace platform

// Key paths of the structural undo records.
inline const QString kTarvikDataChangeEventAdded = QStringLiteral("kTarvikDataChangeEventAdded");
inline const QString kTarvikDataChangeEventRemoved = QStringLiteral("kTarvikDataChangeEventRemoved");
// Context of the list's observation of its events (compared by address).
inline const QString kTarvikEventPropertyChangeContext = QStringLiteral("kTarvikEventPropertyChangeContext");

// The document's calendar events in order. Additions, removals and every change of an
// event's archived properties are recorded for undo while the list has an undo manager;
// each record marks the list dirty for the package writer. Lives in a std::shared_ptr
// (its undo records hold it). Main thread only.
class TarvikEvents : public platform::Object, public platform::Coding, private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikEvents>;
    using ItemList = QList<TarvikEvent::Ref>;

    TarvikEvents() = default;
    ~TarvikEvents() override;

    const ItemList& items() const { return m_items; }
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager) { m_undoManager = undoManager; }
    bool isDirty() const { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }

    void addEvent(const TarvikEvent::Ref& event);
    void removeEvents(const ItemList& events);

    void startObservingData();
    void stopObservingData();
    void startObservingEvent(TarvikEvent& event);
    void stopObservingEvent(TarvikEvent& event);
    // The archived properties, observed for undo.
    static const QStringList& observedKeys();

    static QVariantMap makeUndoDictionaryForObject(const platform::ObjectRef& object, const QString& keyPath,
                                                   const QVariant& value);
    void registerUndoForEvent(const TarvikEvent::Ref& event, const QString& change);
    // Replays a record of object, key path and old value; what it changes records the redo.
    void executeUndo(const QVariantMap& record);

    // Archive class "TarvikEvents", secure keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikEvents"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                const platform::KeyValueChange& change, const void* context) override;
    void registerUndo(const platform::ObjectRef& object, const QString& keyPath, const QVariant& value);
    void insertEvent(const TarvikEvent::Ref& event, qsizetype index);
    void removeEventAt(qsizetype index);

    ItemList m_items;
    platform::UndoManager* m_undoManager = nullptr;
    bool m_isDirty = false;
    QSet<const TarvikEvent*> m_observedEvents;
};

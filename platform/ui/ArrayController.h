#pragma once

#include "platform/core/IndexSet.h"
#include "platform/core/Predicate.h"
#include "platform/core/SortDescriptor.h"
#include "platform/ui/ObjectController.h"

#include <optional>

namespace platform {

// A controller of a list of objects: arrangedObjects is the content filtered by
// filterPredicate and sorted by sortDescriptors. Changes of arrangedObjects are reported by
// key-value observation: a setting change per rearrangement, insertions and removals with
// their indexes. The selection follows its objects across rearrangements. Model-side: used
// without windows. Main thread only.
class ArrayController : public ObjectController {
    PLATFORM_KEY_TABLE
public:
    ArrayController();
    ~ArrayController() override;

    const QList<ObjectRef>& content() const { return m_content; }
    void setContent(const QList<ObjectRef>& content);
    QVariantList contentValue() const;
    void setContentValue(const QVariant& content);
    void setContentObject(const ObjectRef& content) override;

    const QList<ObjectRef>& arrangedObjects() const { return m_arranged; }
    QVariantList arrangedObjectsValue() const;
    // The filtered and sorted objects; subclasses may arrange otherwise.
    virtual QList<ObjectRef> arrangeObjects(const QList<ObjectRef>& objects) const;
    // Arranges the content anew, keeping the selected objects selected. Changes of the filter
    // and the sort rearrange without calling it, so subclasses see only their callers' calls.
    virtual void rearrangeObjects();

    const QList<SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QList<SortDescriptorRef>& descriptors);
    const PredicateRef& filterPredicate() const { return m_filterPredicate; }
    void setFilterPredicate(const PredicateRef& predicate);

    bool automaticallyRearrangesObjects() const { return m_automaticallyRearranges; }
    void setAutomaticallyRearrangesObjects(bool on) { m_automaticallyRearranges = on; }
    bool avoidsEmptySelection() const { return m_avoidsEmptySelection; }
    void setAvoidsEmptySelection(bool on) { m_avoidsEmptySelection = on; }
    bool preservesSelection() const { return m_preservesSelection; }
    void setPreservesSelection(bool on) { m_preservesSelection = on; }
    bool selectsInsertedObjects() const { return m_selectsInsertedObjects; }
    void setSelectsInsertedObjects(bool on) { m_selectsInsertedObjects = on; }
    bool clearsFilterPredicateOnInsertion() const { return m_clearsFilterOnInsertion; }
    void setClearsFilterPredicateOnInsertion(bool on) { m_clearsFilterOnInsertion = on; }

    // Indexes into arrangedObjects; those beyond it are dropped. False when nothing changed.
    const IndexSet& selectionIndexes() const { return m_selectionIndexes; }
    bool setSelectionIndexes(const IndexSet& indexes);
    qsizetype selectionIndex() const { return m_selectionIndexes.firstIndex(); }
    bool setSelectionIndex(qsizetype index);
    QList<ObjectRef> selectedObjects() const override;
    bool setSelectedObjects(const QList<ObjectRef>& objects);

    void add() override;
    void remove() override;
    void addObject(const ObjectRef& object) override;
    void addObjects(const QList<ObjectRef>& objects);
    void insertObjectAtArrangedObjectIndex(const ObjectRef& object, qsizetype index);
    void removeObject(const ObjectRef& object) override;
    void removeObjectsAtArrangedObjectIndexes(const IndexSet& indexes);

    QStringList exposedBindings() const override;

protected:
    QStringList selectionKeys() const override;
    void boundValueChanged(const QString& binding) override;

private:
    void rearrange();
    IndexSet indexesOfObjects(const QList<ObjectRef>& objects) const;
    IndexSet validSelection(IndexSet indexes) const;
    void replaceArranged(QList<ObjectRef> arranged, const QList<ObjectRef>& keepSelected);
    void insertArranged(const QList<ObjectRef>& objects, qsizetype index);
    void writeContentBack();
    void writeBack(const QString& binding, const QVariant& value);

    QList<ObjectRef> m_content;
    QList<ObjectRef> m_arranged;
    // arrangedObjectsValue, made on the first request after each change of m_arranged.
    mutable std::optional<QVariantList> m_arrangedValue;
    IndexSet m_selectionIndexes;
    QList<SortDescriptorRef> m_sortDescriptors;
    PredicateRef m_filterPredicate;
    bool m_automaticallyRearranges = false;
    bool m_avoidsEmptySelection = true;
    bool m_preservesSelection = true;
    bool m_selectsInsertedObjects = true;
    bool m_clearsFilterOnInsertion = true;
};

} // namespace platform

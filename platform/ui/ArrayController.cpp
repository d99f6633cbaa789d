/*
 * Keeps a content list and derives the arranged objects from it by filtering then sorting, with
 * the selection held as indexes into the arranged list. Changes to the content, filter or sort go
 * through replaceArranged, which swaps in the new arrangement, reports it, then maps the
 * previously selected objects back to indexes. Insertions and removals report indexed changes
 * where they can. Content, sort and filter edits are written back through bindings when bound, and
 * bound model changes arrive through boundValueChanged.
 */
#include "platform/ui/ArrayController.h"

#include "platform/core/SortedOrder.h"

#include <QHash>
#include <algorithm>

namespace platform {

namespace {

const QString ArrangedObjectsKey = QStringLiteral("arrangedObjects");
const QString ContentKey = QStringLiteral("content");

QVariantList toVariants(const QList<ObjectRef>& objects)
{
    QVariantList list;
    list.reserve(objects.size());
    for (const ObjectRef& object : objects)
        list.append(QVariant::fromValue(object));
    return list;
}

} // namespace

const KeyTable& ArrayController::staticKeyTable()
{
    static const KeyTable table =
        KeyTableBuilder<ArrayController>(&ObjectController::staticKeyTable())
            .computed(ContentKey, [](const ArrayController& c) { return QVariant(c.contentValue()); },
                      [](ArrayController& c, const QVariant& value) { c.setContentValue(value); })
            .computed(ArrangedObjectsKey, [](const ArrayController& c) { return QVariant(c.arrangedObjectsValue()); })
            .computed("selectionIndexes", [](const ArrayController& c) { return QVariant::fromValue(c.selectionIndexes()); },
                      [](ArrayController& c, const QVariant& value) { c.setSelectionIndexes(value.value<IndexSet>()); })
            // Writable here, unlike the plain object controller's: views write their selection by objects.
            .computed("selectedObjects", [](const ArrayController& c) { return kvc::toVariant(c.selectedObjects()); },
                      [](ArrayController& c, const QVariant& value) {
                          QList<ObjectRef> objects;
                          for (const QVariant& element : value.toList())
                              if (ObjectRef object = kvc::toObject(element))
                                  objects.append(object);
                          c.setSelectedObjects(objects);
                      })
            .computed("selectionIndex", [](const ArrayController& c) { return QVariant::fromValue(c.selectionIndex()); },
                      [](ArrayController& c, const QVariant& value) {
                          c.setSelectionIndex(value.isValid() ? value.toLongLong() : IndexSet::NotFound);
                      })
            .computed("sortDescriptors", [](const ArrayController& c) { return QVariant::fromValue(c.sortDescriptors()); },
                      [](ArrayController& c, const QVariant& value) { c.setSortDescriptors(value.value<QList<SortDescriptorRef>>()); })
            .computed("filterPredicate", [](const ArrayController& c) { return QVariant::fromValue(c.filterPredicate()); },
                      [](ArrayController& c, const QVariant& value) { c.setFilterPredicate(value.value<PredicateRef>()); })
            .build();
    return table;
}

ArrayController::ArrayController() = default;
ArrayController::~ArrayController() = default;

QVariantList ArrayController::contentValue() const
{
    return toVariants(m_content);
}

QVariantList ArrayController::arrangedObjectsValue() const
{
    // Every observer of a path through the arranged objects (a table column per key) reads them
    // after each change: they are converted once per arrangement.
    if (!m_arrangedValue)
        m_arrangedValue = toVariants(m_arranged);
    return *m_arrangedValue;
}

void ArrayController::setContentValue(const QVariant& content)
{
    QList<ObjectRef> objects;
    // Items that are not objects are dropped: [a, 5, b] sets the content to [a, b].
    for (const QVariant& item : content.toList())
        if (ObjectRef object = kvc::toObject(item))
            objects.append(object);
    setContent(objects);
}

void ArrayController::setContentObject(const ObjectRef& content)
{
    // A null object gives an empty content rather than a one-element list holding null.
    setContent(content ? QList<ObjectRef>{content} : QList<ObjectRef>{});
}

void ArrayController::setContent(const QList<ObjectRef>& content)
{
    // Read before m_content changes, while m_arranged still holds the old arrangement, so
    // replaceArranged can find the same objects again in the new one.
    const QList<ObjectRef> selected = selectedObjects();
    willChangeValueForKey(ContentKey);
    m_content = content;
    didChangeValueForKey(ContentKey);
    replaceArranged(arrangeObjects(m_content), selected);
}

QList<ObjectRef> ArrayController::arrangeObjects(const QList<ObjectRef>& objects) const
{
    // Filtering runs before sorting, so only the surviving objects are sorted; with neither set,
    // the content keeps its own order.
    QList<ObjectRef> arranged = m_filterPredicate ? m_filterPredicate->filtered(objects) : objects;
    if (!m_sortDescriptors.isEmpty())
        arranged = sortedInOrderUsingDescriptors(std::move(arranged), m_sortDescriptors);
    return arranged;
}

void ArrayController::rearrangeObjects()
{
    rearrange();
}

void ArrayController::rearrange()
{
    replaceArranged(arrangeObjects(m_content), selectedObjects());
}

void ArrayController::replaceArranged(QList<ObjectRef> arranged, const QList<ObjectRef>& keepSelected)
{
    willChangeValueForKey(ArrangedObjectsKey);
    m_arranged = std::move(arranged);
    m_arrangedValue.reset();
    didChangeValueForKey(ArrangedObjectsKey);
    // Example: with B selected, [A, B, C] rearranged to [C, B] gives {1}. If B is filtered out, or
    // preserving is off, the selection is empty and, with avoidsEmptySelection on and objects
    // left, falls back to {0}.
    IndexSet selection = m_preservesSelection ? indexesOfObjects(keepSelected) : IndexSet();
    if (selection.isEmpty() && m_avoidsEmptySelection && !m_arranged.isEmpty())
        selection = IndexSet{0};
    if (selection != m_selectionIndexes)
        changeSelection([&] { m_selectionIndexes = selection; });
}

void ArrayController::setSortDescriptors(const QList<SortDescriptorRef>& descriptors)
{
    setAndNotify(m_sortDescriptors, descriptors, QStringLiteral("sortDescriptors"));
    writeBack(BindingName::SortDescriptors, QVariant::fromValue(m_sortDescriptors));
    // The sort is written back to a bound model before the content is rearranged by it.
    rearrange();
}

void ArrayController::setFilterPredicate(const PredicateRef& predicate)
{
    setAndNotify(m_filterPredicate, predicate, QStringLiteral("filterPredicate"));
    writeBack(BindingName::FilterPredicate, QVariant::fromValue(m_filterPredicate));
    rearrange();
}

// Selection ------------------------------------------------------------------------------

QStringList ArrayController::selectionKeys() const
{
    return {QStringLiteral("selectionIndexes"), QStringLiteral("selectionIndex"), QStringLiteral("selectedObjects"),
            QStringLiteral("selection")};
}

IndexSet ArrayController::validSelection(IndexSet indexes) const
{
    // Trims from the top, since only indexes past the end are invalid: with 3 arranged objects,
    // {1, 4, 7} becomes {1}.
    while (!indexes.isEmpty() && indexes.lastIndex() >= m_arranged.size())
        indexes.removeIndex(indexes.lastIndex());
    return indexes;
}

IndexSet ArrayController::indexesOfObjects(const QList<ObjectRef>& objects) const
{
    IndexSet indexes;
    if (objects.isEmpty())
        return indexes;
    QHash<const Object*, qsizetype> positions;
    positions.reserve(m_arranged.size());
    // Filled from the end so that an object appearing more than once maps to its first index: [A,
    // B, A] gives A -> 0.
    for (qsizetype i = m_arranged.size() - 1; i >= 0; --i)
        positions.insert(m_arranged.at(i).get(), i);
    for (const ObjectRef& object : objects)
        if (const auto found = positions.constFind(object.get()); found != positions.constEnd())
            indexes.addIndex(*found);
    return indexes;
}

bool ArrayController::setSelectionIndexes(const IndexSet& indexes)
{
    const IndexSet valid = validSelection(indexes);
    // Compared after trimming, so a request that differs only in out-of-range indexes changes
    // nothing and returns false.
    if (valid == m_selectionIndexes)
        return false;
    changeSelection([&] { m_selectionIndexes = valid; });
    return true;
}

bool ArrayController::setSelectionIndex(qsizetype index)
{
    // Any negative index clears the selection.
    return setSelectionIndexes(index < 0 ? IndexSet() : IndexSet{index});
}

QList<ObjectRef> ArrayController::selectedObjects() const
{
    QList<ObjectRef> objects;
    for (qsizetype index : m_selectionIndexes)
        if (index < m_arranged.size())
            objects.append(m_arranged.at(index));
    return objects;
}

bool ArrayController::setSelectedObjects(const QList<ObjectRef>& objects)
{
    return setSelectionIndexes(indexesOfObjects(objects));
}

// Adding and removing ----------------------------------------------------------------------

void ArrayController::add()
{
    if (ObjectRef object = newObject())
        addObject(object);
}

void ArrayController::remove()
{
    removeObjectsAtArrangedObjectIndexes(m_selectionIndexes);
}

void ArrayController::addObject(const ObjectRef& object)
{
    addObjects({object});
}

void ArrayController::addObjects(const QList<ObjectRef>& objects)
{
    insertArranged(objects, m_arranged.size());
}

void ArrayController::insertObjectAtArrangedObjectIndex(const ObjectRef& object, qsizetype index)
{
    // Clamped: -5 inserts at the front, and 99 with three arranged objects appends.
    insertArranged({object}, std::clamp<qsizetype>(index, 0, m_arranged.size()));
}

void ArrayController::insertArranged(const QList<ObjectRef>& objects, qsizetype index)
{
    // Null objects are dropped; if none remain, nothing is changed or reported.
    QList<ObjectRef> inserted;
    for (const ObjectRef& object : objects)
        if (object)
            inserted.append(object);
    if (inserted.isEmpty())
        return;
    // The old selection and the filter decision are taken before anything changes. Clearing the
    // filter is reported here, but the arrangement is rebuilt only below.
    const QList<ObjectRef> selected = selectedObjects();
    const bool clearFilter = m_clearsFilterOnInsertion && m_filterPredicate;
    if (clearFilter)
        setAndNotify(m_filterPredicate, PredicateRef(), QStringLiteral("filterPredicate"));

    // In the content: before the object that the new ones go in front of, else at the end.
    willChangeValueForKey(ContentKey);
    // The position comes from the arranged list, which still holds the old arrangement. Example:
    // content [A, B, C] and arranged [C, A]; inserting X, Y at 1 finds A at content index 0 and
    // gives [X, Y, A, B, C]. An index at or past the end appends.
    const qsizetype at = index < m_arranged.size() ? m_content.indexOf(m_arranged.at(index)) : -1;
    for (qsizetype i = 0; i < inserted.size(); ++i)
        m_content.insert(at < 0 ? m_content.size() : at + i, inserted.at(i));
    didChangeValueForKey(ContentKey);
    writeContentBack();

    const QList<ObjectRef> keep = m_selectsInsertedObjects ? inserted : selected;
    // A full rearrangement places the new objects by the filter and sort and reports one setting
    // change.
    if (clearFilter || m_automaticallyRearranges) {
        replaceArranged(arrangeObjects(m_content), keep);
        return;
    }
    // Otherwise the objects are spliced in at the requested index as given, without filtering or
    // sorting, and reported as an insertion at those indexes.
    const IndexSet indexes = IndexSet::range(index, inserted.size());
    willChange(ChangeKind::Insertion, indexes, ArrangedObjectsKey);
    for (qsizetype i = 0; i < inserted.size(); ++i)
        m_arranged.insert(index + i, inserted.at(i));
    m_arrangedValue.reset();
    didChange(ChangeKind::Insertion, indexes, ArrangedObjectsKey);
    const IndexSet selection = indexesOfObjects(keep);
    if (selection != m_selectionIndexes)
        changeSelection([&] { m_selectionIndexes = selection; });
}

void ArrayController::removeObject(const ObjectRef& object)
{
    // Objects in the arrangement take the indexed removal path, which also drops every copy from
    // the content.
    const qsizetype arrangedIndex = m_arranged.indexOf(object);
    if (arrangedIndex >= 0) {
        removeObjectsAtArrangedObjectIndexes(IndexSet{arrangedIndex});
        return;
    }
    // A filtered-out object is only in the content: removeAll drops each copy, while the
    // arrangement and selection stay as they are. The change pair is sent after the removal.
    if (m_content.removeAll(object) > 0) {
        willChangeValueForKey(ContentKey);
        didChangeValueForKey(ContentKey);
        writeContentBack();
    }
}

void ArrayController::removeObjectsAtArrangedObjectIndexes(const IndexSet& requested)
{
    // Out-of-range indexes are dropped first; an empty result changes nothing.
    const IndexSet indexes = validSelection(requested);
    if (indexes.isEmpty())
        return;
    QList<ObjectRef> removed;
    for (qsizetype index : indexes)
        removed.append(m_arranged.at(index));
    QList<ObjectRef> keep = selectedObjects();
    // The selection to restore is the old selected objects minus the removed ones.
    keep.removeIf([&](const ObjectRef& object) { return removed.contains(object); });

    willChangeValueForKey(ContentKey);
    // Removal from the content is by identity, so every copy of a removed object goes.
    m_content.removeIf([&](const ObjectRef& object) { return removed.contains(object); });
    didChangeValueForKey(ContentKey);
    writeContentBack();

    willChange(ChangeKind::Removal, indexes, ArrangedObjectsKey);
    // Back to front, so each removal leaves the remaining indexes valid: removing {1, 3} from [A,
    // B, C, D] takes D, then B, leaving [A, C].
    for (auto index = indexes.indexes().rbegin(); index != indexes.indexes().rend(); ++index)
        m_arranged.removeAt(*index);
    m_arrangedValue.reset();
    didChange(ChangeKind::Removal, indexes, ArrangedObjectsKey);

    IndexSet selection = indexesOfObjects(keep);
    // The fallback picks the first removed position, clamped to the new end. Removing the selected
    // C at 2 from [A, B, C] leaves [A, B] and selects min(2, 1) = 1, which is B.
    if (selection.isEmpty() && m_avoidsEmptySelection && !m_arranged.isEmpty())
        selection = IndexSet{std::min(indexes.firstIndex(), m_arranged.size() - 1)};
    if (selection != m_selectionIndexes)
        changeSelection([&] { m_selectionIndexes = selection; });
}

// Bindings -------------------------------------------------------------------------------

QStringList ArrayController::exposedBindings() const
{
    return {BindingName::ContentArray, BindingName::SortDescriptors, BindingName::FilterPredicate, BindingName::Editable};
}

void ArrayController::boundValueChanged(const QString& binding)
{
    const Binding* bound = bindingNamed(binding);
    if (!bound)
        return;
    // The model value is read fresh and applied through the public setters, which write it back
    // only where it differs.
    const QVariant value = bound->modelValue();
    if (binding == BindingName::ContentArray)
        setContentValue(value);
    else if (binding == BindingName::SortDescriptors)
        setSortDescriptors(value.value<QList<SortDescriptorRef>>());
    else if (binding == BindingName::FilterPredicate)
        setFilterPredicate(value.value<PredicateRef>());
    else
        ObjectController::boundValueChanged(binding);
}

void ArrayController::writeContentBack()
{
    writeBack(BindingName::ContentArray, contentValue());
}

void ArrayController::writeBack(const QString& binding, const QVariant& value)
{
    // An unbound name does nothing. The write happens only when the model holds a different value,
    // which keeps a change that came in through the binding from echoing back.
    if (Binding* bound = bindingNamed(binding); bound && !(bound->modelValue() == value))
        bound->setModelValue(value);
}

} // namespace platform

// The equipment editor's editing helpers: the delete keys of the name combo boxes, their
// completion lists, tag and part tokens and the parts menu.

#include "src/windows/EquipmentDetailsViewController.h"

#include "framework/controls/QZFixedBindingComboBox.h"
#include "platform/core/Localization.h"
#include "platform/core/SortDescriptor.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TextField.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/core/library/TarvikEquipment.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

using namespace platform;

namespace {

const QString kAssignPartAction = QStringLiteral("assignPart:");

QStringList sortedLocalizedChoices(QStringList list)
{
    // A localized, ascending comparison; a pair counts as ordered only when it compares as
    // ascending, which is the strict ordering std::sort needs.
    const SortDescriptor order(QString(), true, SortDescriptor::Comparison::LocalizedCompare);
    std::sort(list.begin(), list.end(), [&](const QString& a, const QString& b) { return order.compareValues(a, b) == OrderedAscending; });
    return list;
}

void offerEquipmentCompletions(TextField* field, const QStringList& list)
{
    // A null field or one with no line editor gets no completion.
    QLineEdit* editor = field ? field->lineEditor() : nullptr;
    if (!editor)
        return;
    // An empty list removes any completer, so no stale suggestions remain.
    if (list.isEmpty()) {
        editor->setCompleter(nullptr);
        return;
    }
    // The completer is parented to the editor and is destroyed with it; matching ignores case.
    auto* completer = new QCompleter(list, editor);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    editor->setCompleter(completer);
}

} // namespace

// Hears the delete keys of the combo boxes' editors for the editor.
class EquipmentDetailsKeyFilter : public QObject {
public:
    // Holds its owner by reference, so it must not outlive it; updateCompleters parents it to the
    // owner's view.
    EquipmentDetailsKeyFilter(EquipmentDetailsViewController& owner, QObject* parent) : QObject(parent), m_owner(owner) {}
    void watch(TextField* field)
    {
        if (field && field->lineEditor()) {
            field->lineEditor()->installEventFilter(this);
            // Records which editor belongs to which field, so an event can be mapped back to its
            // field.
            m_fields.emplace_back(field->lineEditor(), field);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        for (const auto& [editor, field] : m_fields)
            if (editor == watched) {
                if (key == Qt::Key_Backspace)
                    m_owner.doCommandBySelector(*field, QStringLiteral("deleteBackward:"));
                else if (key == Qt::Key_Delete)
                    m_owner.doCommandBySelector(*field, QStringLiteral("deleteForward:"));
            }
        // Never consumes the event, so the editor still performs the deletion itself.
        return false;
    }

private:
    EquipmentDetailsViewController& m_owner;
    std::vector<std::pair<QObject*, TextField*>> m_fields;
};

// ---- combo boxes ------------------------------------------------------------------------------

bool EquipmentDetailsViewController::doCommandBySelector(TextField& control, const QString& selector)
{
    // Any other command is ignored; the result is false in every case.
    if (selector != u"deleteBackward:" && selector != u"deleteForward:")
        return false;
    for (QZFixedBindingComboBox* combo : {m_nameCombo, m_brandCombo, m_storeCombo})
        if (combo == &control)
            combo->setReturnMultiValuesMarkerWithEmptyObjectValue(false);
    return false;
}

void EquipmentDetailsViewController::updateCompleters()
{
    // The filter is created and the combos are watched only once, while completion lists are
    // refreshed on every call. The kind combo gets completions but is not watched.
    if (!m_keyFilter) {
        m_keyFilter = new EquipmentDetailsKeyFilter(*this, view());
        for (QZFixedBindingComboBox* combo : {m_nameCombo, m_brandCombo, m_storeCombo})
            m_keyFilter->watch(combo);
    }
    const TarvikSelectionChoices* choices = m_selectionChoices.get();
    offerEquipmentCompletions(m_nameCombo, choices ? choices->equipmentNames() : QStringList());
    offerEquipmentCompletions(m_brandCombo, choices ? choices->equipmentBrands() : QStringList());
    offerEquipmentCompletions(m_storeCombo, choices ? choices->equipmentStores() : QStringList());
    offerEquipmentCompletions(m_kindCombo, choices ? choices->equipmentKinds() : QStringList());
}

// ---- tokens -----------------------------------------------------------------------------------

std::optional<QStringList> EquipmentDetailsViewController::tagCompletionsForSubstring(const QString& substring,
                                                                                      const QStringList& possibleChoices) const
{
    // For example, "ru" with the candidates Running, trail and Rugby gives Rugby, Running. An
    // empty substring or no matches gives nullopt.
    if (substring.isEmpty())
        return std::nullopt;
    QStringList matches;
    for (const QString& candidate : possibleChoices)
        if (candidate.startsWith(substring, Qt::CaseInsensitive))
            matches << candidate;
    if (matches.isEmpty())
        return std::nullopt;
    return sortedLocalizedChoices(matches);
}

QStringList EquipmentDetailsViewController::completionsForSubstring(TokenField& field, const QString& substring, int)
{
    if (substring.isEmpty())
        return {};
    QStringList candidates;
    if (&field == m_tagsField) {
        // The tag list is read once and kept until releaseCaches.
        if (!m_tagsCached && m_selectionChoices)
            m_tagsCached = m_selectionChoices->tags();
        candidates = m_tagsCached.value_or(QStringList());
    } else if (&field == m_partIdsField) {
        // Part candidates are recomputed on every call and leave out the edited items themselves.
        candidates = m_tarvikData->equipmentStore()->allUsedEquipmentNamesExcept(m_items);
    }
    return tagCompletionsForSubstring(substring, candidates).value_or(QStringList());
}

QString EquipmentDetailsViewController::displayStringForRepresentedObject(TokenField& field, const QVariant& object)
{
    const QString text = object.toString();
    if (&field != m_partIdsField)
        return text;
    const auto item = m_tarvikData->equipmentStore()->findEquipmentWithId(text);
    return item && item->name() ? *item->name() : text;
}

QVariant EquipmentDetailsViewController::representedObjectForEditingString(TokenField& field, const QString& text)
{
    if (&field != m_partIdsField)
        return text;
    const auto item = m_tarvikData->equipmentStore()->findEquipmentNamed(text.trimmed());
    // Unknown names and edited items give a null value, so that token has no item id.
    if (!item || isEditedItemId(item->uniqueId()))
        return QVariant();
    return item->uniqueId();
}

QVariantList EquipmentDetailsViewController::shouldAddObjects(TokenField& field, const QVariantList& objects, int)
{
    if (&field != m_partIdsField)
        return objects;
    // A token that names no item is dropped, and no item becomes its own part.
    QVariantList accepted = objects;
    // Walking backward lets removeAt drop entries without shifting the ones still to be checked.
    for (qsizetype index = accepted.size() - 1; index >= 0; --index) {
        const QString equipmentId = accepted.at(index).toString();
        if (equipmentId.isEmpty() || !m_tarvikData->equipmentStore()->findEquipmentWithId(equipmentId) || isEditedItemId(equipmentId))
            accepted.removeAt(index);
    }
    return accepted;
}

// ---- parts menu -------------------------------------------------------------------------------

void EquipmentDetailsViewController::menuNeedsUpdate(Menu& menu)
{
    // The first menu item is kept; all the others are rebuilt each time the menu opens.
    while (menu.numberOfItems() > 1)
        menu.removeItemAtIndex(1);
    int position = 1;
    for (const auto& item : m_tarvikData->equipmentStore()->itemsSortedByName()) {
        if (isEditedItemId(item->uniqueId()))
            continue;
        // A retired item is offered only to be taken off an item that has it already.
        if (item->isRetired() && !isPartOfEditedItem(item->uniqueId()))
            continue;
        const QString title = item->nameAndBrand().value_or(QString());
        auto menuItem = std::make_shared<MenuItem>(title.isEmpty() ? localized(QStringLiteral("Equipment:Item:Unnamed")) : title,
                                                   kAssignPartAction, QString());
        menuItem->setTarget(this);
        menuItem->setRepresentedObject(item->uniqueId());
        // Items go in from position 1 in the store's name order.
        menu.insertItem(menuItem, position++);
    }
}

void EquipmentDetailsViewController::assignPart(const ActionArgument& sender)
{
    const MenuItem* menuItem = sender.senderAs<MenuItem>();
    const QString partId = menuItem ? menuItem->representedObject().toString() : QString();
    if (partId.isEmpty())
        return;
    // The id is toggled on each item separately, so items that have it lose it and items that lack
    // it gain it.
    for (const auto& item : m_items)
        item->togglePartId(partId);
}

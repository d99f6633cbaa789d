/*
 * Runs one row of the search query builder. The searchable fields, sorted once at construction,
 * fill the fields pop-up. Picking a field reloads the operators and the unit label and clears the
 * value. The add button hands the composed term to the target and then resets the row for the same
 * field. Pop-up item tags are indexes into the field list, so menu and list must stay in step.
 */
#include "src/app/SearchQueryBuilderViewController.h"

#include "src/app/TarvikSearchFilterPredicateProducer.h"

#include "platform/core/Format.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

#include <algorithm>

using namespace platform;

const ActionTable& SearchQueryBuilderViewController::staticActionTable()
{
    using Self = SearchQueryBuilderViewController;
    // The table builds on the base table so that inherited actions still resolve; these names must
    // match the ones set on the button and the menu items.
    static const ActionTable table = ActionTableBuilder<Self>(&QZViewController::staticActionTable())
                                         .action(QStringLiteral("selectFieldItem:"), &Self::selectFieldItem)
                                         .action(QStringLiteral("addButtonClicked:"), &Self::addButtonClicked)
                                         .build();
    return table;
}

SearchQueryBuilderViewController::SearchQueryBuilderViewController(SearchQueryBuilderTarget* target)
    : m_searchableFields(makeSearchableFields()), m_target(target)
{
}

QList<QVariantMap> SearchQueryBuilderViewController::makeSearchableFields()
{
    QList<QVariantMap> fields;
    const TarvikSearchFilterPredicateProducer::SearchQueryFields available =
        TarvikSearchFilterPredicateProducer::availableSearchQueryFieldsUsingCurrentUnits();
    // Fields arrive keyed by name, and each copy carries that name under the builder's own key for
    // searchTerm.
    for (auto it = available.cbegin(); it != available.cend(); ++it) {
        QVariantMap field = it.value();
        field.insert(kSearchQueryBuilderViewControllerFieldNameKey, it.key());
        fields.append(field);
    }
    // A stable sort by description, compared in the user's locale, orders the menu; fields with
    // equal descriptions keep their original order.
    std::stable_sort(fields.begin(), fields.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return QString::localeAwareCompare(a.value(kTarvikSearchFilterPredicateDescriptionKey).toString(),
                                           b.value(kTarvikSearchFilterPredicateDescriptionKey).toString()) < 0;
    });
    return fields;
}

void SearchQueryBuilderViewController::viewDidLoad()
{
    QZViewController::viewDidLoad();
    updateFieldsPopup();
    selectFieldAtIndex(0);
}

void SearchQueryBuilderViewController::updateFieldsPopup()
{
    // Calling view() loads it first, so the pop-ups and fields exist before they are touched; the
    // other update methods do the same.
    view();
    const std::shared_ptr<Menu>& menu = m_fieldsPopup->menu();
    menu->removeAllItems();
    for (int index = 0; index < m_searchableFields.size(); ++index) {
        MenuItem* item = menu->addItem(m_searchableFields[index].value(kTarvikSearchFilterPredicateDescriptionKey).toString(),
                                       QStringLiteral("selectFieldItem:"));
        item->setTarget(this);
        // The tag is the field's index in m_searchableFields, and selectFieldItem reads it back.
        item->setTag(index);
    }
    m_fieldsPopup->synchronizeTitles();
    m_fieldsPopup->selectItemAtIndex(0);
}

void SearchQueryBuilderViewController::updateOperatorsPopupWithOperators(const QStringList& operators)
{
    view();
    const int remembered = m_operatorsPopup->indexOfSelectedItem();
    m_operatorsPopup->removeAllItems();
    m_operatorsPopup->addItemsWithTitles(operators);
    // The operator keeps its position when the new list has one there, otherwise the first is
    // chosen; e.g. index 2 survives a switch to three operators but becomes 0 with two.
    m_operatorsPopup->selectItemAtIndex(remembered >= 0 && remembered < operators.size() ? remembered : 0);
}

void SearchQueryBuilderViewController::updateFieldUnitWithKey(const std::optional<QString>& unit)
{
    view();
    m_unitLabel->setStringValue(unit.value_or(QString()));
}

void SearchQueryBuilderViewController::selectFieldAtIndex(int index)
{
    if (index < 0 || index >= m_searchableFields.size())
        return;
    const QVariantMap& field = m_searchableFields[index];
    updateOperatorsPopupWithOperators(field.value(kTarvikSearchFilterPredicateOperatorsKey).toStringList());
    const QVariant unit = field.value(kTarvikSearchFilterUnitNameKey);
    // A field without a unit key empties the label.
    updateFieldUnitWithKey(unit.isValid() ? std::optional<QString>(unit.toString()) : std::nullopt);
    m_valueField->setStringValue(QString());
}

void SearchQueryBuilderViewController::selectFieldItem(const ActionArgument& sender)
{
    if (auto* item = sender.senderAs<MenuItem>())
        selectFieldAtIndex(item->tag());
}

std::optional<QString> SearchQueryBuilderViewController::searchTerm() const
{
    if (!m_fieldsPopup)
        return std::nullopt;
    const int fieldIndex = m_fieldsPopup->indexOfSelectedItem();
    const int operatorIndex = m_operatorsPopup->indexOfSelectedItem();
    // A term needs a valid field, an operator in range for that field, and a value that is not
    // blank after trimming.
    if (fieldIndex < 0 || fieldIndex >= m_searchableFields.size() || operatorIndex < 0)
        return std::nullopt;
    const QVariantMap& field = m_searchableFields[fieldIndex];
    const QStringList operators = field.value(kTarvikSearchFilterPredicateOperatorsKey).toStringList();
    if (operatorIndex >= operators.size())
        return std::nullopt;
    const QString value = m_valueField->stringValue().trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // The term is the field name, operator and value joined by spaces; e.g. name pace, operator <
    // and value 5 give "pace < 5".
    return stringWithFormat(QStringLiteral("%@ %@ %@"), field.value(kSearchQueryBuilderViewControllerFieldNameKey).toString(),
                            operators[operatorIndex], value);
}

void SearchQueryBuilderViewController::addButtonClicked(const ActionArgument&)
{
    // With no target the term is dropped, but the row is still reset.
    if (SearchQueryBuilderTarget* target = m_target.get())
        target->searchQueryBuilderViewControllerHasNewSearchTerm(*this);
    // Reselecting the current field clears the value and reloads its operators, keeping the chosen
    // one.
    if (m_fieldsPopup)
        selectFieldAtIndex(m_fieldsPopup->indexOfSelectedItem());
}

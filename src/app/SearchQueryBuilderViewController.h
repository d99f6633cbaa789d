#pragma once

#include "framework/controls/QZViewController.h"
#include "platform/ui/Weak.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace platform {
class Button;
class PopUpButton;
class TextField;
} // namespace platform

class SearchQueryBuilderViewController;

// The short key of a searchable field ("hr", "d", …), which the terms are written with.
inline const QString kSearchQueryBuilderViewControllerFieldNameKey =
    QStringLiteral("kSearchQueryBuilderViewControllerFieldNameKey");

// Who receives the builder's new terms.
class SearchQueryBuilderTarget : public virtual platform::Weakable {
public:
    virtual ~SearchQueryBuilderTarget() = default;
    virtual void searchQueryBuilderViewControllerHasNewSearchTerm(SearchQueryBuilderViewController& builder) = 0;
};

// Writes one search term from a field, an operator and a value ('hr >= 150') and hands it to
// its target when Add is clicked. The fields are those of the search filter, in the units in
// use now, sorted by their shown names. Interface "SearchQueryBuilder", laid out in code.
class SearchQueryBuilderViewController : public QZViewController {
    PLATFORM_ACTION_TABLE
public:
    explicit SearchQueryBuilderViewController(SearchQueryBuilderTarget* target);

    const QList<QVariantMap>& searchableFields() const { return m_searchableFields; }
    SearchQueryBuilderTarget* target() const { return m_target.get(); }

    void updateFieldsPopup();
    // Keeps the selected operator's position when the new list has one there, else the first.
    void updateOperatorsPopupWithOperators(const QStringList& operators);
    void updateFieldUnitWithKey(const std::optional<QString>& unit);
    void selectFieldAtIndex(int index);
    void selectFieldItem(const platform::ActionArgument& sender);
    // Null without a field, an operator or a value.
    std::optional<QString> searchTerm() const;
    void addButtonClicked(const platform::ActionArgument& sender = nullptr);

    platform::PopUpButton* fieldsPopup() const { return m_fieldsPopup; }
    platform::PopUpButton* operatorsPopup() const { return m_operatorsPopup; }
    platform::TextField* valueField() const { return m_valueField; }
    platform::TextField* unitLabel() const { return m_unitLabel; }
    platform::Button* addButton() const { return m_addButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    static QList<QVariantMap> makeSearchableFields();

    QList<QVariantMap> m_searchableFields;
    platform::WeakPtr<SearchQueryBuilderTarget> m_target;
    platform::PopUpButton* m_fieldsPopup = nullptr;
    platform::PopUpButton* m_operatorsPopup = nullptr;
    platform::TextField* m_valueField = nullptr;
    platform::TextField* m_unitLabel = nullptr;
    platform::Button* m_addButton = nullptr;
};

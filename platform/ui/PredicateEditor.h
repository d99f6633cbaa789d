#pragma once

#include "platform/ui/PredicateEditorRowTemplate.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QVBoxLayout;

namespace platform {

// A plain row-based editor of a predicate: one compound row (all, any or none of the
// following) and one row per comparison, each made from a row template: a pop-up of key
// path titles, an operator pop-up, a typed value field and the template's label. Nested
// compounds are compound rows of their own, their rows one level deeper (rows are numbered
// flat, in the order shown). Parts of a predicate that no template can show stay as
// read-only rows and come back unchanged, as do rows and compounds the user did not touch.
// Titles and operator names go through the formatting strings.
class PredicateEditor : public View {
public:
    explicit PredicateEditor(const QRectF& frame = QRectF());
    ~PredicateEditor() override;

    void setRowTemplates(std::vector<PredicateEditorRowTemplate> templates);
    const std::vector<PredicateEditorRowTemplate>& rowTemplates() const { return m_templates; }
    // Key (title or operator name) → shown text; missing keys show themselves.
    void setFormattingStrings(std::function<QString(const QString&)> translate);

    // The value binding: the predicate shown and the one the rows make now.
    void setObjectValue(const PredicateRef& predicate);
    PredicateRef objectValue() const;

    int numberOfRows() const; // the compound row counts
    double rowHeight() const { return 28.0; }
    // Adds a row of the first template after the given row, at its level, or as the last row
    // of the given compound row (-1: at the end).
    void addRow(int after = -1);
    // Adds a nested compound row ("all", with one row of the first template) after the given
    // row at its level, or as the last row of the given compound row (-1: at the end). The "+"
    // buttons offer it in their menus.
    void addCompoundRow(int after = -1);
    // Removes a row (0 is the first after the top compound row), a compound row with its
    // rows; the last row stays.
    void removeRow(int index);
    // A nested compound row's all/any/none pop-up; null for other rows.
    QComboBox* compoundPopUp(int index) const;
    // 0 for rows of the top compound, one more for each nested compound around the row.
    int depthOfRow(int index) const;
    // For tests and the sheet: the widgets of a comparison row.
    QComboBox* leftPopUp(int index) const;
    QComboBox* operatorPopUp(int index) const;
    QWidget* valueField(int index) const;
    QString trailingLabelText(int index) const;
    bool isReadOnlyRow(int index) const;
    // Refreshes the trailing labels (after a unit change).
    void updateTrailingLabels();

    // Called after every change the user makes.
    void setAction(std::function<void()> action) { m_action = std::move(action); }

private:
    struct Row;
    void rebuild();
    // Adds the rows of the predicate at `at` (a compound with its rows); answers how many.
    int addRowFor(const PredicateRef& predicate, int at, int depth);
    // One past the last row inside the row (itself for a comparison).
    int endOfRow(int index) const;
    // The compound row the row belongs to; -1 for the top compound.
    int parentOfRow(int index) const;
    void rowsChangedUnder(int parent);
    void addRowAfter(int after, bool compound);
    PredicateRef comparisonOfRow(const Row& row) const;
    QList<PredicateRef> predicatesOfRows(int begin, int end, bool& edited) const;
    void setUpEditableRow(Row& row, int templateIndex);
    void changed();
    QString translated(const QString& key) const;

    std::vector<PredicateEditorRowTemplate> m_templates;
    std::function<QString(const QString&)> m_translate;
    std::function<void()> m_action;
    std::vector<std::unique_ptr<Row>> m_rows;
    QVBoxLayout* m_layout = nullptr;
    QComboBox* m_compound = nullptr;
    PredicateRef m_shown;
    CompoundPredicateType m_shownCompound = CompoundPredicateType::And;
    bool m_shownWrapped = false; // a single comparison shown under "all"
    bool m_compoundEdited = false;
    bool m_rowsChanged = false;
    bool m_loading = false;
    bool m_addingCompound = false;
};

} // namespace platform

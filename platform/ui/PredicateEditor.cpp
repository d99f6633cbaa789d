/*
 * Shows a predicate as rows of Qt widgets and turns the rows back into a predicate. rebuild
 * discards every widget and, from the predicate given to setObjectValue, makes the top
 * all/any/none row, then calls addRowFor once per part. addRowFor recurses into nested compounds
 * and gives each comparison the first template that matches it. m_rows holds every row flat, in
 * the order shown, and only depth records the nesting. An edit sets the row's flags and calls the
 * action. objectValue walks the rows with predicatesOfRows, reusing each untouched row's original
 * predicate and building new comparisons and compounds for the rest.
 */
#include "platform/ui/PredicateEditor.h"

#include "platform/core/Date.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace platform {

namespace {

// Compound pop-up items: all, any, none.
const CompoundPredicateType kCompoundOrder[] = {CompoundPredicateType::And, CompoundPredicateType::Or, CompoundPredicateType::Not};

// The kind and the rows of a compound the editor shows as a compound row: all, any, or none
// (stored as not(or(...)), or not of one comparison). Nothing for other compounds.
std::optional<std::pair<CompoundPredicateType, QList<PredicateRef>>> compoundRowParts(const Predicate& predicate)
{
    if (predicate.kind() != Predicate::Kind::Compound)
        return std::nullopt;
    const auto& compound = static_cast<const CompoundPredicate&>(predicate);
    if (compound.compoundPredicateType() != CompoundPredicateType::Not)
        return std::pair{compound.compoundPredicateType(), compound.subpredicates()};
    if (compound.subpredicates().size() != 1)
        return std::nullopt;
    const PredicateRef& inner = compound.subpredicates().first();
    if (inner->kind() != Predicate::Kind::Compound)
        return std::pair{CompoundPredicateType::Not, compound.subpredicates()};
    const auto& innerCompound = static_cast<const CompoundPredicate&>(*inner);
    if (innerCompound.compoundPredicateType() != CompoundPredicateType::Or)
        return std::nullopt;
    return std::pair{CompoundPredicateType::Not, innerCompound.subpredicates()};
}

// Inverse of compoundRowParts for the three pop-up choices; a Not always wraps an or, so an edited
// not(a) comes back as not(or(a)). Any other type falls to and.
PredicateRef compoundOf(CompoundPredicateType type, const QList<PredicateRef>& parts)
{
    switch (type) {
    case CompoundPredicateType::Or:
        return CompoundPredicate::orPredicate(parts);
    case CompoundPredicateType::Not:
        return CompoundPredicate::notPredicate(CompoundPredicate::orPredicate(parts));
    default:
        return CompoundPredicate::andPredicate(parts);
    }
}

// Item order must match kCompoundOrder, because the pop-up's index is read back through that array
// by compoundTypeOf.
QComboBox* makeCompoundPopUp(QWidget* parent, CompoundPredicateType shown, const std::function<QString(const QString&)>& translate)
{
    auto* popUp = new QComboBox(parent);
    for (const char* name : {"All", "Any", "None"})
        popUp->addItem(translate(QString::fromLatin1(name)));
    // The position of the type in kCompoundOrder becomes the pop-up index, e.g. Or gives 1
    // ("Any").
    popUp->setCurrentIndex(int(std::find(std::begin(kCompoundOrder), std::end(kCompoundOrder), shown) - std::begin(kCompoundOrder)));
    return popUp;
}

// "+": a click adds a row; its menu also offers a compound of rows.
QToolButton* makeAddButton(QWidget* parent, const std::function<QString(const QString&)>& translate,
                           const std::function<void()>& addRow, const std::function<void()>& addCompound)
{
    auto* add = new QToolButton(parent);
    add->setText(QStringLiteral("+"));
    // MenuButtonPopup splits the button: its body emits clicked (connected below to addRow), and
    // its arrow opens the menu.
    add->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(add);
    QObject::connect(menu->addAction(translate(QStringLiteral("Add Row"))), &QAction::triggered, add, addRow);
    QObject::connect(menu->addAction(translate(QStringLiteral("Add Compound Row"))), &QAction::triggered, add, addCompound);
    add->setMenu(menu);
    QObject::connect(add, &QToolButton::clicked, add, addRow);
    return add;
}

CompoundPredicateType compoundTypeOf(const QComboBox* popUp)
{
    // The index is clamped to 0..2, so a pop-up with no current item (-1) reads as And; a null
    // pop-up also gives And.
    return kCompoundOrder[std::clamp(popUp ? popUp->currentIndex() : 0, 0, 2)];
}

} // namespace

struct PredicateEditor::Row {
    QWidget* widget = nullptr;
    int depth = 0;                 // 0: under the top compound row
    QComboBox* compound = nullptr; // set on a nested compound row, whose rows follow it one level deeper
    // Set when the user changes this nested row's all/any/none pop-up; predicatesOfRows then stops
    // reusing original.
    bool compoundEdited = false;
    bool childrenChanged = false;  // rows added to or removed from a nested compound
    // Indexes m_templates; the row's left pop-up lists every template in that same order.
    int templateIndex = -1; // -1: read-only (or a compound row)
    PredicateRef original;  // what the row showed when made
    // True for rows created without a predicate, and after any user edit; predicatesOfRows
    // rebuilds only such rows and keeps original for the rest.
    bool edited = false;
    QComboBox* left = nullptr;
    QComboBox* op = nullptr;
    QWidget* value = nullptr;
    QLabel* label = nullptr;
    QHBoxLayout* layout = nullptr;
};

PredicateEditor::PredicateEditor(const QRectF& frame) : View(frame)
{
    // Layout order: the top compound row at index 0, rows from index 1 in m_rows order, then a
    // stretch that keeps the rows at the top.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

PredicateEditor::~PredicateEditor() = default;

void PredicateEditor::setRowTemplates(std::vector<PredicateEditorRowTemplate> templates)
{
    // Rows depend on the templates, so they are remade from m_shown; edits not yet read through
    // objectValue are lost.
    m_templates = std::move(templates);
    rebuild();
}

void PredicateEditor::setFormattingStrings(std::function<QString(const QString&)> translate)
{
    m_translate = std::move(translate);
    rebuild();
}

QString PredicateEditor::translated(const QString& key) const
{
    // Without formatting strings every key is shown as it is.
    return m_translate ? m_translate(key) : key;
}

void PredicateEditor::setObjectValue(const PredicateRef& predicate)
{
    m_shown = predicate;
    rebuild();
}

// Remakes all widgets from m_shown and clears every edit flag, so objectValue afterwards returns
// m_shown itself until the user changes something.
void PredicateEditor::rebuild()
{
    // Values set while building are not the user's edits.
    m_loading = true;
    for (auto& row : m_rows)
        delete row->widget;
    m_rows.clear();
    // The compound pop-up's parent is the top row widget; deleting it also removes the label and
    // the "+" button.
    if (m_compound)
        delete m_compound->parentWidget();
    m_compound = nullptr;
    m_compoundEdited = false;
    m_rowsChanged = false;

    // Which rows to show: the subpredicates of a compound, else the one predicate.
    QList<PredicateRef> parts;
    m_shownCompound = CompoundPredicateType::And;
    m_shownWrapped = false;
    if (m_shown && m_shown->kind() == Predicate::Kind::Compound) {
        const auto& compound = static_cast<const CompoundPredicate&>(*m_shown);
        m_shownCompound = compound.compoundPredicateType();
        // Only a Not over exactly one or is unwrapped here; not(a) shows a as its one row under
        // "None", and not(and(...)) shows a single nested compound row.
        parts = compound.subpredicates();
        // "None of" is stored as not(or(...)).
        if (m_shownCompound == CompoundPredicateType::Not && parts.size() == 1 && parts.first()->kind() == Predicate::Kind::Compound &&
            static_cast<const CompoundPredicate&>(*parts.first()).compoundPredicateType() == CompoundPredicateType::Or)
            parts = static_cast<const CompoundPredicate&>(*parts.first()).subpredicates();
    } else if (m_shown) {
        // A lone predicate is shown as the only row under "All".
        parts = {m_shown};
        m_shownWrapped = true;
    }

    auto* compoundRow = new QWidget(this);
    auto* compoundLayout = new QHBoxLayout(compoundRow);
    compoundLayout->setContentsMargins(0, 0, 0, 0);
    m_compound = makeCompoundPopUp(compoundRow, m_shownCompound, [this](const QString& key) { return translated(key); });
    compoundLayout->addWidget(m_compound);
    compoundLayout->addWidget(new QLabel(translated(QStringLiteral("of the following are true")), compoundRow));
    compoundLayout->addStretch(1);
    compoundLayout->addWidget(makeAddButton(compoundRow, [this](const QString& key) { return translated(key); },
                                            [this] { addRow(); }, [this] { addCompoundRow(); }));
    QObject::connect(m_compound, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        m_compoundEdited = true;
        changed();
    });
    compoundRow->setFixedHeight(int(rowHeight()));
    // Index 0 puts this row above every comparison row.
    m_layout->insertWidget(0, compoundRow);
    for (const PredicateRef& part : parts)
        addRowFor(part, int(m_rows.size()), 0);
    m_loading = false;
}

int PredicateEditor::addRowFor(const PredicateRef& predicate, int at, int depth)
{
    auto row = std::make_unique<Row>();
    row->original = predicate;
    row->depth = depth;
    row->widget = new QWidget(this);
    row->widget->setFixedHeight(int(rowHeight()));
    row->layout = new QHBoxLayout(row->widget);
    // Indent grows 20 points per level: depth 0 gives 20, depth 1 gives 40.
    row->layout->setContentsMargins(20 * (depth + 1), 0, 0, 0);
    QWidget* rowWidget = row->widget;
    // Looked up at click time, because the row's index shifts as rows before it are added or
    // removed.
    auto indexOfRow = [this, rowWidget] {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i]->widget == rowWidget)
                return int(i);
        return -1;
    };
    // The row's "−" button last, then the row into the list.
    auto place = [&] {
        auto* remove = new QToolButton(row->widget);
        remove->setText(QStringLiteral("−"));
        row->layout->addWidget(remove);
        QObject::connect(remove, &QToolButton::clicked, this, [this, indexOfRow] { removeRow(indexOfRow()); });
        // Layout index is one more than the row index, because the top compound row takes index 0.
        m_layout->insertWidget(at + 1, row->widget);
        // After this, row is empty; code below reaches the row only through ref.
        m_rows.insert(m_rows.begin() + at, std::move(row));
    };
    const auto compoundParts = predicate ? compoundRowParts(*predicate) : std::nullopt;
    // A null predicate makes a nested compound row only when addCompoundRow asked for one through
    // m_addingCompound.
    if (compoundParts || m_addingCompound) {
        // A nested compound: its own all/any/none pop-up, its rows below it, one level deeper.
        const CompoundPredicateType type = compoundParts ? compoundParts->first : CompoundPredicateType::And;
        row->compound = makeCompoundPopUp(row->widget, type, [this](const QString& key) { return translated(key); });
        row->layout->addWidget(row->compound);
        row->layout->addWidget(new QLabel(translated(QStringLiteral("of the following are true")), row->widget));
        row->layout->addStretch(1);
        row->layout->addWidget(makeAddButton(row->widget, [this](const QString& key) { return translated(key); },
                                             [this, indexOfRow] { addRow(indexOfRow()); },
                                             [this, indexOfRow] { addCompoundRow(indexOfRow()); }));
        Row& ref = *row;
        // ref stays valid after the move into m_rows, because the Row lives on the heap behind its
        // unique_ptr.
        QObject::connect(ref.compound, &QComboBox::currentIndexChanged, this, [this, &ref] {
            if (m_loading)
                return;
            ref.compoundEdited = true;
            changed();
        });
        // The compound row is placed first so that its rows are inserted after it, from at + 1.
        place();
        int added = 1;
        if (compoundParts) {
            for (const PredicateRef& part : compoundParts->second)
                added += addRowFor(part, at + added, depth + 1);
        } else {
            // Cleared so that the new compound's single child becomes a comparison row instead of
            // another nested compound; restored for the caller, which resets it itself.
            const bool adding = std::exchange(m_addingCompound, false);
            added += addRowFor(nullptr, at + added, depth + 1);
            m_addingCompound = adding;
        }
        return added;
    }
    int templateIndex = -1;
    // The first matching template wins, so template order decides between templates that accept
    // the same predicate.
    for (std::size_t i = 0; predicate && i < m_templates.size(); ++i)
        if (m_templates[i].matchesPredicate(*predicate)) {
            templateIndex = int(i);
            break;
        }
    // A new empty row takes the first template; with no templates it becomes an empty read-only
    // label.
    if (!predicate && !m_templates.empty())
        templateIndex = 0;
    Row& ref = *row;
    if (templateIndex < 0) {
        auto* text = new QLabel(predicate ? predicate->predicateFormat() : QString(), row->widget);
        text->setEnabled(false); // shown as it is, kept as it is
        row->layout->addWidget(text, 1);
    } else {
        setUpEditableRow(ref, templateIndex);
        if (predicate) {
            const auto& comparison = static_cast<const ComparisonPredicate&>(*predicate);
            const PredicateEditorRowTemplate& rowTemplate = m_templates[std::size_t(templateIndex)];
            // An operator the template does not list gives index -1, leaving the pop-up without a
            // selection; comparisonOfRow then uses the first operator.
            row->op->setCurrentIndex(int(rowTemplate.operators().indexOf(comparison.predicateOperatorType())));
            const QVariant value = comparison.rightExpression().constantValue();
            if (auto* date = qobject_cast<QDateEdit*>(row->value))
                date->setDate(value.value<Date>().toDateTime().date());
            else if (auto* line = qobject_cast<QLineEdit*>(row->value))
                // Converted values carry many digits; the row keeps its predicate until edited.
                line->setText(value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 6) : value.toString());
            // setUpEditableRow marks the row edited; a row loaded from a predicate is reset so
            // that, until touched, it returns its original predicate unchanged.
            row->edited = false;
        }
    }
    place();
    return 1;
}

// Called to build a comparison row and again whenever its left pop-up picks another template; the
// new widgets start with empty or today's values, and the row counts as edited.
void PredicateEditor::setUpEditableRow(Row& row, int templateIndex)
{
    // Replace the editable part; the remove button stays last.
    // Later: the left pop-up may be the sender of this change.
    for (QWidget* old : {static_cast<QWidget*>(row.left), static_cast<QWidget*>(row.op), row.value, static_cast<QWidget*>(row.label)})
        if (old) {
            old->hide();
            // Disconnecting first stops handlers that capture the row from firing while the old
            // widgets wait for deletion; deleteLater is needed because the old left pop-up may be
            // the sender still running.
            old->disconnect(this);
            old->deleteLater();
        }
    row.templateIndex = templateIndex;
    const PredicateEditorRowTemplate& rowTemplate = m_templates[std::size_t(templateIndex)];
    row.left = new QComboBox(row.widget);
    for (const PredicateEditorRowTemplate& each : m_templates)
        row.left->addItem(translated(each.title()));
    row.left->setCurrentIndex(templateIndex);
    row.op = new QComboBox(row.widget);
    for (PredicateOperatorType type : rowTemplate.operators())
        row.op->addItem(translated(PredicateEditorRowTemplate::operatorName(type)));
    if (rowTemplate.attributeType() == PredicateAttributeType::Date) {
        auto* date = new QDateEdit(QDate::currentDate(), row.widget);
        date->setCalendarPopup(true);
        QObject::connect(date, &QDateEdit::dateChanged, this, [this, &row] {
            if (m_loading)
                return;
            row.edited = true;
            changed();
        });
        row.value = date;
    } else {
        auto* line = new QLineEdit(row.widget);
        QObject::connect(line, &QLineEdit::textEdited, this, [this, &row] {
            if (m_loading)
                return;
            row.edited = true;
            changed();
        });
        row.value = line;
    }
    // Values below 50 points are raised to 50.
    row.value->setMinimumWidth(int(std::max(rowTemplate.minimumValueFieldWidth(), 50.0)));
    row.label = new QLabel(rowTemplate.trailingLabel(), row.widget);
    row.label->setMinimumWidth(40);
    row.layout->insertWidget(0, row.left);
    row.layout->insertWidget(1, row.op);
    row.layout->insertWidget(2, row.value, 1);
    row.layout->insertWidget(3, row.label);
    row.edited = true;
    QObject::connect(row.op, &QComboBox::currentIndexChanged, this, [this, &row] {
        if (m_loading)
            return;
        row.edited = true;
        changed();
    });
    QObject::connect(row.left, &QComboBox::currentIndexChanged, this, [this, &row](int index) {
        // Reselecting the current template, or an index of -1, keeps the row's widgets and values.
        if (m_loading || index < 0 || index == row.templateIndex)
            return;
        setUpEditableRow(row, index);
        changed();
    });
}

int PredicateEditor::numberOfRows() const
{
    // e.g. one nested compound row holding two comparisons gives 4.
    return 1 + int(m_rows.size());
}

// Rows after index that are deeper belong to it. Depths [0,1,1,0]: endOfRow(0) is 3, endOfRow(1)
// is 2.
int PredicateEditor::endOfRow(int index) const
{
    int end = index + 1;
    while (end < int(m_rows.size()) && m_rows[std::size_t(end)]->depth > m_rows[std::size_t(index)]->depth)
        ++end;
    return end;
}

// The nearest earlier row that is shallower. Depths [0,1,1,0]: parentOfRow(2) is 0; parentOfRow(3)
// is -1, meaning the top compound.
int PredicateEditor::parentOfRow(int index) const
{
    for (int i = index - 1; i >= 0; --i)
        if (m_rows[std::size_t(i)]->depth < m_rows[std::size_t(index)]->depth)
            return i;
    return -1;
}

// Marks which compound gained or lost rows, so objectValue or predicatesOfRows rebuilds it instead
// of reusing its original.
void PredicateEditor::rowsChangedUnder(int parent)
{
    if (parent < 0)
        m_rowsChanged = true;
    else
        m_rows[std::size_t(parent)]->childrenChanged = true;
}

void PredicateEditor::addRow(int after)
{
    addRowAfter(after, false);
}

void PredicateEditor::addCompoundRow(int after)
{
    addRowAfter(after, true);
}

void PredicateEditor::addRowAfter(int after, bool compound)
{
    if (m_templates.empty())
        return;
    int at = int(m_rows.size());
    int depth = 0;
    int parent = -1;
    // An out-of-range after, such as -1, appends a depth-0 row at the end under the top compound.
    if (after >= 0 && after < int(m_rows.size())) {
        // Into a compound row, after its last row; else after the row, at its level.
        const bool into = m_rows[std::size_t(after)]->compound;
        parent = into ? after : parentOfRow(after);
        depth = m_rows[std::size_t(after)]->depth + (into ? 1 : 0);
        // Depths [0,1,1]: addRow(0) inserts at 3 with depth 1 inside row 0; addRow(1) inserts at
        // 2, also depth 1 under row 0.
        at = endOfRow(after);
    }
    m_addingCompound = compound;
    addRowFor(nullptr, at, depth);
    m_addingCompound = false;
    rowsChangedUnder(parent);
    changed();
}

void PredicateEditor::removeRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    const int end = endOfRow(index);
    // Depths [0,1] (one compound with one row): removing row 0 would leave 0 rows, so it is
    // refused; removing row 1 is refused too.
    if (int(m_rows.size()) - (end - index) < 1)
        return; // the last row stays
    const int parent = parentOfRow(index);
    for (int i = index; i < end; ++i) {
        m_rows[std::size_t(i)]->widget->hide();
        // deleteLater, since the clicked "−" button lives inside a widget being removed.
        m_rows[std::size_t(i)]->widget->deleteLater();
    }
    m_rows.erase(m_rows.begin() + index, m_rows.begin() + end);
    rowsChangedUnder(parent);
    changed();
}

QComboBox* PredicateEditor::leftPopUp(int index) const
{
    return index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)]->left : nullptr;
}

QComboBox* PredicateEditor::operatorPopUp(int index) const
{
    return index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)]->op : nullptr;
}

QWidget* PredicateEditor::valueField(int index) const
{
    return index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)]->value : nullptr;
}

QString PredicateEditor::trailingLabelText(int index) const
{
    const Row* row = index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)].get() : nullptr;
    return row && row->label ? row->label->text() : QString();
}

bool PredicateEditor::isReadOnlyRow(int index) const
{
    // Nested compound rows also have templateIndex -1; the compound check excludes them.
    return index >= 0 && index < int(m_rows.size()) && m_rows[std::size_t(index)]->templateIndex < 0
           && !m_rows[std::size_t(index)]->compound;
}

QComboBox* PredicateEditor::compoundPopUp(int index) const
{
    return index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)]->compound : nullptr;
}

int PredicateEditor::depthOfRow(int index) const
{
    return index >= 0 && index < int(m_rows.size()) ? m_rows[std::size_t(index)]->depth : -1;
}

void PredicateEditor::updateTrailingLabels()
{
    // Labels are taken from the templates again and are not passed through the formatting strings.
    for (auto& row : m_rows)
        if (row->label && row->templateIndex >= 0)
            row->label->setText(m_templates[std::size_t(row->templateIndex)].trailingLabel());
}

void PredicateEditor::changed()
{
    if (m_action)
        m_action();
}

PredicateRef PredicateEditor::comparisonOfRow(const Row& row) const
{
    const PredicateEditorRowTemplate& rowTemplate = m_templates[std::size_t(row.templateIndex)];
    // A negative or out-of-range operator index yields the first operator or a default-constructed
    // one.
    const PredicateOperatorType type = rowTemplate.operators().value(std::max(0, row.op->currentIndex()));
    QVariant value;
    if (auto* date = qobject_cast<QDateEdit*>(row.value)) {
        // The chosen day is taken at its start, in local time.
        value = QVariant::fromValue(Date::fromDateTime(date->date().startOfDay()));
    } else if (auto* line = qobject_cast<QLineEdit*>(row.value)) {
        const QString text = line->text().trimmed();
        bool ok = false;
        // Locale parsing first, then the C form, e.g. "3,5" under a comma-decimal locale or "3.5"
        // in any; text that is neither is kept as a string.
        if (rowTemplate.attributeType() == PredicateAttributeType::Double) {
            const double number = QLocale().toDouble(text, &ok);
            value = ok ? QVariant(number) : QVariant(text.toDouble(&ok));
            if (!ok)
                value = text;
        } else if (rowTemplate.attributeType() == PredicateAttributeType::Integer) {
            const int number = text.toInt(&ok);
            value = ok ? QVariant(number) : QVariant(text);
        } else {
            value = text;
        }
    }
    return rowTemplate.predicateWith(type, value);
}

QList<PredicateRef> PredicateEditor::predicatesOfRows(int begin, int end, bool& edited) const
{
    QList<PredicateRef> parts;
    // Steps from sibling to sibling through endOfRow, recursing into each nested compound for its
    // rows.
    for (int i = begin; i < end;) {
        const Row& row = *m_rows[std::size_t(i)];
        const int next = endOfRow(i);
        if (row.compound) {
            bool rowsEdited = false;
            const QList<PredicateRef> inner = predicatesOfRows(i + 1, next, rowsEdited);
            // An untouched compound from the shown predicate is returned as that very predicate,
            // read-only parts inside it included.
            if (row.original && !row.compoundEdited && !row.childrenChanged && !rowsEdited) {
                parts.append(row.original); // untouched: the very predicate
            } else {
                edited = true;
                // A changed compound whose rows give nothing is dropped rather than returned
                // empty.
                if (!inner.isEmpty())
                    parts.append(compoundOf(compoundTypeOf(row.compound), inner));
            }
        } else if (row.templateIndex < 0 || !row.edited) {
            if (row.original)
                parts.append(row.original);
        } else {
            edited = true;
            parts.append(comparisonOfRow(row));
        }
        i = next;
    }
    return parts;
}

PredicateRef PredicateEditor::objectValue() const
{
    bool edited = false;
    const QList<PredicateRef> parts = predicatesOfRows(0, int(m_rows.size()), edited);
    // Nothing changed anywhere: the shown predicate itself, not an equal copy.
    if (!m_compoundEdited && !m_rowsChanged && !edited)
        return m_shown;
    if (parts.isEmpty())
        return m_shown && m_shown->kind() != Predicate::Kind::Compound && m_shown->kind() != Predicate::Kind::Comparison ? m_shown : nullptr;
    return compoundOf(compoundTypeOf(m_compound), parts);
}

} // namespace platform

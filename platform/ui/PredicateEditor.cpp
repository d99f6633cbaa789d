#include "platform/ui/PredicateEditor.h"

#include "platform/core/Date.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

namespace {

// Compound pop-up items: all, any, none.
const CompoundPredicateType kCompoundOrder[] = {CompoundPredicateType::And, CompoundPredicateType::Or, CompoundPredicateType::Not};

} // namespace

struct PredicateEditor::Row {
    QWidget* widget = nullptr;
    int templateIndex = -1; // -1: read-only
    PredicateRef original;  // what the row showed when made
    bool edited = false;
    QComboBox* left = nullptr;
    QComboBox* op = nullptr;
    QWidget* value = nullptr;
    QLabel* label = nullptr;
    QHBoxLayout* layout = nullptr;
};

PredicateEditor::PredicateEditor(const QRectF& frame) : View(frame)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

PredicateEditor::~PredicateEditor() = default;

void PredicateEditor::setRowTemplates(std::vector<PredicateEditorRowTemplate> templates)
{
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
    return m_translate ? m_translate(key) : key;
}

void PredicateEditor::setObjectValue(const PredicateRef& predicate)
{
    m_shown = predicate;
    rebuild();
}

void PredicateEditor::rebuild()
{
    // Values set while building are not the user's edits.
    m_loading = true;
    for (auto& row : m_rows)
        delete row->widget;
    m_rows.clear();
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
        parts = compound.subpredicates();
        // "None of" is stored as not(or(...)).
        if (m_shownCompound == CompoundPredicateType::Not && parts.size() == 1 && parts.first()->kind() == Predicate::Kind::Compound &&
            static_cast<const CompoundPredicate&>(*parts.first()).compoundPredicateType() == CompoundPredicateType::Or)
            parts = static_cast<const CompoundPredicate&>(*parts.first()).subpredicates();
    } else if (m_shown) {
        parts = {m_shown};
        m_shownWrapped = true;
    }

    auto* compoundRow = new QWidget(this);
    auto* compoundLayout = new QHBoxLayout(compoundRow);
    compoundLayout->setContentsMargins(0, 0, 0, 0);
    m_compound = new QComboBox(compoundRow);
    for (const char* name : {"All", "Any", "None"})
        m_compound->addItem(translated(QString::fromLatin1(name)));
    m_compound->setCurrentIndex(int(std::find(std::begin(kCompoundOrder), std::end(kCompoundOrder), m_shownCompound) - std::begin(kCompoundOrder)));
    compoundLayout->addWidget(m_compound);
    compoundLayout->addWidget(new QLabel(translated(QStringLiteral("of the following are true")), compoundRow));
    compoundLayout->addStretch(1);
    auto* add = new QToolButton(compoundRow);
    add->setText(QStringLiteral("+"));
    compoundLayout->addWidget(add);
    QObject::connect(add, &QToolButton::clicked, this, [this] { addRow(); });
    QObject::connect(m_compound, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        m_compoundEdited = true;
        changed();
    });
    compoundRow->setFixedHeight(int(rowHeight()));
    m_layout->insertWidget(0, compoundRow);
    for (const PredicateRef& part : parts)
        addRowFor(part, int(m_rows.size()));
    m_loading = false;
}

void PredicateEditor::addRowFor(const PredicateRef& predicate, int at)
{
    auto row = std::make_unique<Row>();
    row->original = predicate;
    row->widget = new QWidget(this);
    row->widget->setFixedHeight(int(rowHeight()));
    row->layout = new QHBoxLayout(row->widget);
    row->layout->setContentsMargins(20, 0, 0, 0);
    int templateIndex = -1;
    for (std::size_t i = 0; predicate && i < m_templates.size(); ++i)
        if (m_templates[i].matchesPredicate(*predicate)) {
            templateIndex = int(i);
            break;
        }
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
            row->op->setCurrentIndex(int(rowTemplate.operators().indexOf(comparison.predicateOperatorType())));
            const QVariant value = comparison.rightExpression().constantValue();
            if (auto* date = qobject_cast<QDateEdit*>(row->value))
                date->setDate(value.value<Date>().toDateTime().date());
            else if (auto* line = qobject_cast<QLineEdit*>(row->value))
                // Converted values carry many digits; the row keeps its predicate until edited.
                line->setText(value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 6) : value.toString());
            row->edited = false;
        }
    }
    auto* remove = new QToolButton(row->widget);
    remove->setText(QStringLiteral("−"));
    row->layout->addWidget(remove);
    QWidget* rowWidget = row->widget;
    QObject::connect(remove, &QToolButton::clicked, this, [this, rowWidget] {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i]->widget == rowWidget)
                return removeRow(int(i));
    });
    m_layout->insertWidget(at + 1, row->widget);
    m_rows.insert(m_rows.begin() + at, std::move(row));
}

void PredicateEditor::setUpEditableRow(Row& row, int templateIndex)
{
    // Replace the editable part; the remove button stays last.
    // Later: the left pop-up may be the sender of this change.
    for (QWidget* old : {static_cast<QWidget*>(row.left), static_cast<QWidget*>(row.op), row.value, static_cast<QWidget*>(row.label)})
        if (old) {
            old->hide();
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
        if (m_loading || index < 0 || index == row.templateIndex)
            return;
        setUpEditableRow(row, index);
        changed();
    });
}

int PredicateEditor::numberOfRows() const
{
    return 1 + int(m_rows.size());
}

void PredicateEditor::addRow(int after)
{
    if (m_templates.empty())
        return;
    const int at = after < 0 || after >= int(m_rows.size()) ? int(m_rows.size()) : after + 1;
    addRowFor(nullptr, at);
    m_rowsChanged = true;
    changed();
}

void PredicateEditor::removeRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()) || m_rows.size() <= 1)
        return;
    m_rows[std::size_t(index)]->widget->deleteLater();
    m_rows[std::size_t(index)]->widget->hide();
    m_rows.erase(m_rows.begin() + index);
    m_rowsChanged = true;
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
    return index >= 0 && index < int(m_rows.size()) && m_rows[std::size_t(index)]->templateIndex < 0;
}

void PredicateEditor::updateTrailingLabels()
{
    for (auto& row : m_rows)
        if (row->label && row->templateIndex >= 0)
            row->label->setText(m_templates[std::size_t(row->templateIndex)].trailingLabel());
}

void PredicateEditor::changed()
{
    if (m_action)
        m_action();
}

PredicateRef PredicateEditor::objectValue() const
{
    bool untouched = !m_compoundEdited && !m_rowsChanged;
    QList<PredicateRef> parts;
    for (const auto& row : m_rows) {
        if (row->templateIndex < 0 || !row->edited) {
            if (row->original)
                parts.append(row->original);
            continue;
        }
        untouched = false;
        const PredicateEditorRowTemplate& rowTemplate = m_templates[std::size_t(row->templateIndex)];
        const PredicateOperatorType type = rowTemplate.operators().value(std::max(0, row->op->currentIndex()));
        QVariant value;
        if (auto* date = qobject_cast<QDateEdit*>(row->value)) {
            value = QVariant::fromValue(Date::fromDateTime(date->date().startOfDay()));
        } else if (auto* line = qobject_cast<QLineEdit*>(row->value)) {
            const QString text = line->text().trimmed();
            bool ok = false;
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
        parts.append(rowTemplate.predicateWith(type, value));
    }
    if (untouched)
        return m_shown;
    if (parts.isEmpty())
        return m_shown && m_shown->kind() != Predicate::Kind::Compound && m_shown->kind() != Predicate::Kind::Comparison ? m_shown : nullptr;
    const CompoundPredicateType type = kCompoundOrder[std::clamp(m_compound ? m_compound->currentIndex() : 0, 0, 2)];
    switch (type) {
    case CompoundPredicateType::Or:
        return CompoundPredicate::orPredicate(parts);
    case CompoundPredicateType::Not:
        return CompoundPredicate::notPredicate(CompoundPredicate::orPredicate(parts));
    default:
        return CompoundPredicate::andPredicate(parts);
    }
}

} // namespace platform

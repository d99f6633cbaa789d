#pragma once

#include "platform/core/Predicate.h"
#include "platform/core/PredicateValues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// The value a row compares with, which decides its value field.
enum class PredicateAttributeType { String, Integer, Double, Date };

// What one kind of row of a predicate editor offers: a key path (with its title in the
// left pop-up), the operators in pop-up order, the value field's type and comparison
// options; optionally a label after the value field, asked for whenever the row shows.
class PredicateEditorRowTemplate {
public:
    PredicateEditorRowTemplate(QString keyPath, QString title, QList<PredicateOperatorType> operators,
                               PredicateAttributeType attributeType, ComparisonPredicateOptions options = 0);

    const QString& keyPath() const { return m_keyPath; }
    const QString& title() const { return m_title; }
    const QList<PredicateOperatorType>& operators() const { return m_operators; }
    PredicateAttributeType attributeType() const { return m_attributeType; }
    ComparisonPredicateOptions options() const { return m_options; }
    // Width the value field never goes below.
    double minimumValueFieldWidth() const { return m_minimumValueFieldWidth; }
    void setMinimumValueFieldWidth(double width) { m_minimumValueFieldWidth = width; }
    // The label after the value field; empty text shows none.
    void setTrailingLabel(std::function<QString()> label) { m_trailingLabel = std::move(label); }
    QString trailingLabel() const { return m_trailingLabel ? m_trailingLabel() : QString(); }

    // Whether a row of this template can show the predicate: a direct comparison of this
    // key path with a constant, by one of its operators.
    bool matchesPredicate(const Predicate& predicate) const;
    // The comparison of a row with this template's key path and options.
    PredicateRef predicateWith(PredicateOperatorType type, const QVariant& value) const;

    // English operator names, the keys of the formatting strings.
    static QString operatorName(PredicateOperatorType type);

private:
    QString m_keyPath;
    QString m_title;
    QList<PredicateOperatorType> m_operators;
    PredicateAttributeType m_attributeType;
    ComparisonPredicateOptions m_options;
    double m_minimumValueFieldWidth = 50.0;
    std::function<QString()> m_trailingLabel;
};

} // namespace platform

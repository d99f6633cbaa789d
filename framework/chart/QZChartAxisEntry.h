#pragma once

#include "platform/core/Date.h"
#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"

#include <QString>
#include <QStringList>

#include <optional>

// One tick or label of an axis: a number (value labels) or a text (custom labels, timeline
// dates, pie legend names), its position along the axis and the rectangle of its label.
class QZChartAxisEntry {
public:
    explicit QZChartAxisEntry(double number) : m_number(number) {}
    explicit QZChartAxisEntry(const QString& text) : m_text(text) {}
    static QZChartAxisEntry axisEntryWithNumber(double number, double offset)
    {
        QZChartAxisEntry entry(number);
        entry.yOffset = offset;
        return entry;
    }
    static QZChartAxisEntry axisEntryWithText(const QString& text, double offset)
    {
        QZChartAxisEntry entry(text);
        entry.yOffset = offset;
        return entry;
    }

    const std::optional<double>& number() const { return m_number; }
    const QString& text() const { return m_text; }
    // The number lies within 1e-7 of a whole number; text entries are not integer-printable.
    bool isIntegerPrintable() const;

    // Coarser texts of a section or timeline entry, longest form first.
    QStringList sectionTexts;
    std::optional<platform::Date> date;
    // Position along the axis as a fraction of its length (0 at the start).
    double yOffset = 0.0;
    // The measured text rectangle, later moved to where the label is drawn.
    platform::Rect displayRect;
    // A tick without a label.
    bool isMinorTick = false;
    // Swatch colour of a pie legend row.
    platform::Color color;

private:
    std::optional<double> m_number;
    QString m_text;
};

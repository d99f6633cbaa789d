#pragma once

#include "src/charts/ChartAddCurveItem.h"

#include <optional>

// One section of the add-curve chooser's grid: the offered curves under one title.
class ChartAddCurveSection {
public:
    explicit ChartAddCurveSection(QString title) : m_title(std::move(title)) {}
    static ChartAddCurveSection collectionSectionWithTitle(const QString& title) { return ChartAddCurveSection(title); }

    const QString& title() const { return m_title; }
    // None until the first item is added.
    const std::optional<ChartAddCurveItems>& items() const { return m_items; }
    void addItem(const ChartAddCurveItem& item)
    {
        if (!m_items)
            m_items.emplace();
        m_items->append(item);
    }

private:
    QString m_title;
    std::optional<ChartAddCurveItems> m_items;
};

#pragma once

#include <QList>
#include <QString>

// One curve the add-curve chooser offers: a chart type computed as a kind of series, under
// the title of its group.
struct ChartAddCurveItem {
    QString title;
    int type = 0;
    int itemKind = 0;
    QString sectionTitle;

    static ChartAddCurveItem addCurveItemWithTitle(const QString& title, int chartType, int itemKind,
                                                   const QString& sectionTitle)
    {
        return {title, chartType, itemKind, sectionTitle};
    }
    bool operator==(const ChartAddCurveItem&) const = default;
};

using ChartAddCurveItems = QList<ChartAddCurveItem>;

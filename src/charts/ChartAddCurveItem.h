#pragma once

#include <QList>
#include <QString>

#include <memory>

class QZChartMainArea;
class QZChartPreferences;
namespace platform {
class Layer;
}

// One curve the add-curve chooser offers: a chart type computed as a kind of series, under
// the title of its group. In the chooser it also carries its tile's preview chart, made the
// first time the tile shows and released when the tile leaves the screen.
struct ChartAddCurveItem {
    QString title;
    int type = 0;
    int itemKind = 0;
    QString sectionTitle;
    std::shared_ptr<QZChartMainArea> mainArea;

    static ChartAddCurveItem addCurveItemWithTitle(const QString& title, int chartType, int itemKind,
                                                   const QString& sectionTitle)
    {
        return {title, chartType, itemKind, sectionTitle, nullptr};
    }
    // The same curve, whether or not a preview is shown for it.
    bool operator==(const ChartAddCurveItem& other) const
    {
        return title == other.title && type == other.type && itemKind == other.itemKind &&
               sectionTitle == other.sectionTitle;
    }

    // "base { chart type name, kind name, "section" }"
    QString debugDescription() const;
    static QString itemKindName(int itemKind);
    // Makes the preview in the layer's bounds when there is none yet; answers whether it did.
    bool prepareForDisplayInLayer(const std::shared_ptr<platform::Layer>& layer,
                                  const std::shared_ptr<QZChartPreferences>& chartPreferences);
    void cleanup();
};

using ChartAddCurveItems = QList<ChartAddCurveItem>;

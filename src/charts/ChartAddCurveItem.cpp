/*
 * Implements the offered curve's debug text and the lifetime of its preview chart.
 * prepareForDisplayInLayer makes a main area only when none exists, and cleanup clears and drops
 * it, so the next display of the tile builds a fresh one.
 */
#include "src/charts/ChartAddCurveItem.h"

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/common/ChartTypes.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/Transaction.h"

QString ChartAddCurveItem::itemKindName(int itemKind)
{
    switch (itemKind) {
    case 0:
        return QStringLiteral("kDefaultChartConfigurationItemKind");
    case 1:
        return QStringLiteral("kDistributionChartConfigurationItemKind");
    case 2:
        return QStringLiteral("kBestsChartConfigurationItemKind");
    case 3:
        return QStringLiteral("kSwimChartConfigurationItemKind");
    case 4:
        return QStringLiteral("kAthleteChartConfigurationItemKind");
    default:
        // Kinds outside 0 to 4 print as their bare number.
        return QString::number(itemKind);
    }
}

QString ChartAddCurveItem::debugDescription() const
{
    const QString base = QStringLiteral("<ChartAddCurveItem: %1>").arg(title);
    return QStringLiteral("%1 { %2, %3, \"%4\" }")
        .arg(base, PVLocalizedChartTypeName(type), itemKindName(itemKind), sectionTitle);
}

bool ChartAddCurveItem::prepareForDisplayInLayer(const std::shared_ptr<platform::Layer>& layer,
                                                 const std::shared_ptr<QZChartPreferences>& chartPreferences)
{
    // Returns false when a preview already exists, which is how the caller knows to fill in the
    // series only once per display. It also returns false when there is no layer.
    if (mainArea || !layer)
        return false;
    mainArea = QZChartMainArea::make(chartPreferences, nullptr, layer);
    mainArea->setFrame(layer->bounds());
    return true;
}

void ChartAddCurveItem::cleanup()
{
    if (!mainArea)
        return;
    // The preview is emptied without animation before the main area is released.
    platform::ScopedTransaction noAnimation(true);
    mainArea->clear();
    mainArea.reset();
}

/*
 * Builds an off-screen chart view of the given size, has a chart management controller set it up
 * for one activity as a printable chart whose series cannot be configured, and returns the view's
 * image. The controller and the view exist only for the call, so each image starts again from the
 * document's chart preferences and variable configuration.
 */
#include "src/charts/TarvikUtilities.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartView.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

namespace {
// Print option of the chart view for images: the printable layout without controls.
constexpr quint64 kChartImagePrintOptions = 4;
} // namespace

platform::Image TarvikUtilities::chartImageForActivity(const ActivityRef& activity,
                                                       const platform::Ref<TarvikAthlete>& athlete,
                                                       TarvikDocumentPreferences* preferences, QSizeF size)
{
    // A missing activity, missing preferences or an empty size yields an empty image before any
    // view is made.
    if (!activity || !preferences || size.isEmpty())
        return {};
    const QRectF frame(QPointF(0, 0), size);
    QZChartView chartView(frame);
    chartView.setFrame(frame);

    // Activities whose data is not TarvikData still get a chart, but with no segments and no
    // activity type store.
    const auto* data = dynamic_cast<const TarvikData*>(activity->tarvikData());
    ChartViewManagementController manager(preferences->chartPreferences(), preferences->variableConfiguration(),
                                          data ? data->segments() : nullptr, nullptr, nullptr,
                                          ChartViewManagementController::ModeActivities);
    if (data)
        manager.setActivityTypes(data->activityTypeStore());
    manager.setChartMainArea(chartView.mainArea());
    manager.setPrintableChart(true);
    manager.setSeriesConfigurable(false);
    manager.setAthlete(athlete);

    chartView.preferences()->setPrintOptions(kChartImagePrintOptions);
    chartView.preferences()->setShowFullviewButton(false);

    manager.setupChartForActivities({activity});
    return chartView.imageRepresentation();
}

/*
 * Registers the chart's time-interval value transformer with the platform under its class name
 * string.
 */
#include "framework/chart/QZChartRegistration.h"

#include "framework/chart/QZChartTimeIntervalValueTransformer.h"

void registerChartValueTransformers()
{
    platform::ValueTransformer::registerClass<QZChartTimeIntervalValueTransformer>(
        QStringLiteral("QZChartTimeIntervalValueTransformer"));
}

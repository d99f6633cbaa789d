#pragma once

#include "platform/graphics/Color.h"

#include <QList>

// Series colours of a chart type, one per series in series order; the first is the
// chart type's own colour. Empty for numbers outside the chart types.
QList<platform::Color> colorsForChartType(int type);

// The colour of the n-th curve when several activities or equipment items share a
// chart: eight base colours, blended further towards dark purple on every round.
platform::Color colorForMultiSeriesChartSeriesWithIndex(qint64 index);

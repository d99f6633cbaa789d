#pragma once

// Registers the chart's value transformers by class name; run once at start-up.
void registerChartValueTransformers();

#pragma once

#include "platform/graphics/Layer.h"

#include <QSizeF>
#include <QTransform>
#include <functional>
#include <vector>

// The wobble that draws attention to markers, image views and calendar days: layers grow
// and shrink in steps whose size falls with each factor, each step an eased animation.

// Asked after every step; setting its flag to true stops the wobble there.
using QZWobbleStopBlock = std::function<void(bool& stop)>;
using QZWobbleDoneBlock = std::function<void()>;

QTransform QZWobbleTransform(bool outward, double pixels, double factor, const QTransform& baseTransform, QSizeF layerSize);

void QZWobbleAnimateLayers(const std::vector<platform::LayerRef>& layers, const std::vector<double>& factors,
                           QZWobbleStopBlock stop, QZWobbleDoneBlock done, double duration, double pixelsUp,
                           double pixelsDown, const QTransform& baseTransform);
void QZWobbleAnimateLayer(const platform::LayerRef& layer, const std::vector<double>& factors, QZWobbleStopBlock stop,
                          QZWobbleDoneBlock done, double duration, double pixelsUp, double pixelsDown,
                          const QTransform& baseTransform);
// One step; started by the two above and by its own completion.
void QZWobbleLayersStep(const std::vector<platform::LayerRef>& layers, const std::vector<double>& factors, size_t step,
                        QZWobbleStopBlock stop, QZWobbleDoneBlock done, double duration, double pixelsUp,
                        double pixelsDown, const QTransform& baseTransform);

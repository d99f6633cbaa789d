#pragma once

#include "platform/graphics/Layer.h"

#include <unordered_set>

class QPainter;

// Contents scale over whole layer trees, and drawing a layer tree by software.

// Sets the contents scale of the layer and of every layer below it.
void setContentsScaleRecursivelyQZFramework(platform::Layer& layer, double scale);
// Gives `sublayer` and its subtree the receiver's contents scale when it differs, then adds it.
void addSublayerAndUpdateContentsScale(platform::Layer& layer, const platform::LayerRef& sublayer);
// Draws the tree into `context` (y-up, the layer's bounds coordinates) from model values,
// hidden layers included and cached contents not used: each layer's content is drawn anew
// by its delegate or its own drawing, except for layers in `skipDrawingOfLayers`.
void renderInContextIgnoringHiddenIgnoringCache(platform::Layer& layer, QPainter& context, bool useAnimatedValues,
                                                const std::unordered_set<const platform::Layer*>& skipDrawingOfLayers);

#pragma once

#include <vector>

class QImage;

namespace platform {

// Colour filters over everything a layer and its sublayers draw. Only what the
// application uses: the monochrome look of a layer being dragged.
enum class LayerFilter {
    PhotoEffectMono, // grey by luminance, alpha kept
};

// Applies the filters in order to a premultiplied ARGB32 image, in place.
void applyLayerFilters(QImage& image, const std::vector<LayerFilter>& filters);

} // namespace platform

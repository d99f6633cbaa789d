#pragma once

#include <QRect>
#include <QString>
#include <vector>

class QImage;

namespace platform {

// A filter over what a layer and its sublayers draw (the layer's filters), or over what lies
// beneath a layer within its bounds (its background filters). A named filter's radius can be
// animated under the key path "filters.<name>.inputRadius" (or "backgroundFilters.…").
struct LayerFilter {
    enum class Kind {
        PhotoEffectMono, // grey by luminance, alpha kept
        GaussianBlur,    // σ = inputRadius points
        ColorControls,   // inputSaturation: 1 unchanged, 0 grey
        MotionBlur,      // accepted; no caller shows it, so it leaves the pixels as they are
        LineOverlay,     // likewise
    };
    static constexpr double kDefaultRadius = 10.0;

    Kind kind = Kind::PhotoEffectMono;
    QString name;
    double inputRadius = kDefaultRadius;
    double inputSaturation = 1.0;

    static LayerFilter photoEffectMono(const QString& name = {}) { return {Kind::PhotoEffectMono, name}; }
    static LayerFilter gaussianBlur(double radius = kDefaultRadius, const QString& name = {})
    {
        return {Kind::GaussianBlur, name, radius};
    }
    static LayerFilter colorControls(double saturation, const QString& name = {})
    {
        return {Kind::ColorControls, name, kDefaultRadius, saturation};
    }
    static LayerFilter motionBlur(double radius = kDefaultRadius, const QString& name = {}) { return {Kind::MotionBlur, name, radius}; }
    static LayerFilter lineOverlay(const QString& name = {}) { return {Kind::LineOverlay, name}; }
    // The monochrome look of a layer being dragged.
    static const LayerFilter PhotoEffectMono;

    // How far beyond what the layer draws the filter may paint, in points.
    double reach() const;
    bool operator==(const LayerFilter&) const = default;
};

// Applies the filters in order to a premultiplied ARGB32 image, in place; `scale` is the
// image's pixels per point (blur radii are in points).
void applyLayerFilters(QImage& image, const std::vector<LayerFilter>& filters, double scale = 1.0);

// Applies background filters to the pixels of `area` of `backdrop`, in place: only blurs
// change anything, and they read and write nothing outside the area.
void applyBackgroundFilters(QImage& backdrop, const QRect& area, const std::vector<LayerFilter>& filters, double scale = 1.0);

} // namespace platform

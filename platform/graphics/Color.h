#pragma once

#include <array>
#include <cstddef>

class QColor;

namespace platform {

// A colour in one of the colour spaces drawing code names. A default-constructed
// colour is "no colour" (isNull), which palette functions answer where there is none.
class Color {
public:
    enum class Space {
        None,
        CalibratedRGB,
        DeviceRGB,
        CalibratedWhite,
        GenericGray,
        DeviceCMYK, // only carried, never converted; operations that need RGB answer "no colour"
        Pattern,
    };
    // Underlying colour model numbers as drawing code compares them.
    enum Model { ModelUnknown = -1, ModelGray = 0, ModelRGB = 1, ModelCMYK = 2, ModelPattern = 6 };

    Color() = default;

    static Color calibratedRGB(double red, double green, double blue, double alpha = 1.0);
    static Color deviceRGB(double red, double green, double blue, double alpha = 1.0);
    static Color calibratedHSB(double hue, double saturation, double brightness, double alpha = 1.0);
    static Color calibratedWhite(double white, double alpha = 1.0);
    static Color genericGray(double white, double alpha = 1.0);
    static Color deviceCMYK(double cyan, double magenta, double yellow, double black, double alpha = 1.0);
    static Color pattern(); // stands for an image pattern: has no components
    static Color fromQColor(const QColor& color); // calibrated RGB

    // The platform's standard colours.
    static Color black() { return calibratedWhite(0.0); }
    static Color white() { return calibratedWhite(1.0); }
    static Color gray() { return calibratedWhite(0.5); }
    static Color lightGray() { return calibratedWhite(2.0 / 3.0); }
    static Color darkGray() { return calibratedWhite(1.0 / 3.0); }
    static Color clear() { return calibratedWhite(0.0, 0.0); }
    static Color label() { return calibratedWhite(0.0, 0.85); }
    static Color controlBackground() { return calibratedWhite(1.0); }

    bool isNull() const { return m_space == Space::None; }
    explicit operator bool() const { return !isNull(); }
    Space space() const { return m_space; }
    int colorSpaceModel() const;
    int numberOfComponents() const;

    // Components in the colour's own space (RGB: r, g, b; gray: w; CMYK: c, m, y, k), then alpha.
    double component(int index) const { return m_c[static_cast<size_t>(index)]; }
    double alphaComponent() const { return m_alpha; }
    double redComponent() const;
    double greenComponent() const;
    double blueComponent() const;
    double whiteComponent() const;
    double hueComponent() const;
    double saturationComponent() const;
    double brightnessComponent() const;

    Color withAlpha(double alpha) const;
    // Conversions answer "no colour" when the source cannot be converted (pattern, none).
    Color toCalibratedRGB() const;
    Color toDeviceRGB() const;
    Color toCalibratedWhite() const;
    Color toGenericGray() const;

    // Weighted sum in calibrated RGB, alpha included: fraction 0 is the receiver, 1 the other.
    Color blended(double fraction, const Color& other) const;
    Color shadow(double level) const { return blended(level, black()); }
    Color highlight(double level) const { return blended(level, white()); }

    QColor toQColor() const;

    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }

private:
    Color(Space space, std::array<double, 4> components, double alpha);
    Space m_space = Space::None;
    std::array<double, 4> m_c{0, 0, 0, 0};
    double m_alpha = 0.0;
};

} // namespace platform

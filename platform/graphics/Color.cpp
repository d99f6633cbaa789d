/*
 * Holds a colour as a space tag, four component slots and an alpha, with every slot and the alpha
 * clamped to 0…1 when a colour is built. The factories fill the slots they use and leave the rest
 * at 0. Calibrated RGB is the hub: the component accessors, the grey conversions, blending and the
 * QColor bridge all convert to it first. Grey converts to RGB by copying its one value into all
 * three channels, and CMYK converts through its black level. Spaces with no RGB form (pattern,
 * none) convert to the null colour, whose slots are all 0.
 */
#include "platform/graphics/Color.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// std::clamp leaves NaN as NaN because every comparison with it fails, so NaN is mapped to 0
// first.
double clamp01(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

bool isRGB(Color::Space space)
{
    return space == Color::Space::CalibratedRGB || space == Color::Space::DeviceRGB;
}

bool isGray(Color::Space space)
{
    return space == Color::Space::CalibratedWhite || space == Color::Space::GenericGray;
}

} // namespace

// Unused slots arrive as 0 from the factories and stay 0, which is what operator== compares.
Color::Color(Space space, std::array<double, 4> components, double alpha) : m_space(space), m_c(components), m_alpha(clamp01(alpha))
{
    for (double& c : m_c)
        c = clamp01(c);
}

Color Color::calibratedRGB(double r, double g, double b, double a) { return Color(Space::CalibratedRGB, {r, g, b, 0}, a); }
Color Color::deviceRGB(double r, double g, double b, double a) { return Color(Space::DeviceRGB, {r, g, b, 0}, a); }
Color Color::calibratedWhite(double w, double a) { return Color(Space::CalibratedWhite, {w, 0, 0, 0}, a); }
Color Color::genericGray(double w, double a) { return Color(Space::GenericGray, {w, 0, 0, 0}, a); }
Color Color::deviceCMYK(double c, double m, double y, double k, double a) { return Color(Space::DeviceCMYK, {c, m, y, k}, a); }
Color Color::pattern() { return Color(Space::Pattern, {0, 0, 0, 0}, 1.0); }

// Standard HSV sectors: hue 0.5 at full saturation and brightness gives h = 3, sector 3, f = 0, p
// = 0, q = 1, so the result is RGB (0, 1, 1).
Color Color::calibratedHSB(double hue, double saturation, double brightness, double alpha)
{
    // Hue 1 is the same as hue 0 (red).
    double h = std::fmod(clamp01(hue) * 6.0, 6.0);
    const double s = clamp01(saturation), v = clamp01(brightness);
    // h lies in [0, 6), so sector is 0…5 and the default case stands for sector 5.
    const int sector = static_cast<int>(std::floor(h));
    const double f = h - sector;
    // p is the floor channel, q falls and t rises across the sector as f goes from 0 to 1.
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return calibratedRGB(v, t, p, alpha);
    case 1: return calibratedRGB(q, v, p, alpha);
    case 2: return calibratedRGB(p, v, t, alpha);
    case 3: return calibratedRGB(p, q, v, alpha);
    case 4: return calibratedRGB(t, p, v, alpha);
    default: return calibratedRGB(v, p, q, alpha);
    }
}

Color Color::fromQColor(const QColor& color)
{
    return calibratedRGB(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

int Color::colorSpaceModel() const
{
    if (isRGB(m_space))
        return ModelRGB;
    if (isGray(m_space))
        return ModelGray;
    if (m_space == Space::DeviceCMYK)
        return ModelCMYK;
    if (m_space == Space::Pattern)
        return ModelPattern;
    return ModelUnknown;
}

// Counts include alpha: three colour channels plus alpha for RGB, one plus alpha for grey, four
// plus alpha for CMYK. Pattern and none answer 0.
int Color::numberOfComponents() const
{
    if (isRGB(m_space))
        return 4;
    if (isGray(m_space))
        return 2;
    if (m_space == Space::DeviceCMYK)
        return 5;
    return 0;
}

// Converting first lets these answer for grey and CMYK colours too; a pattern or null colour
// converts to null and answers 0.
double Color::redComponent() const { return toCalibratedRGB().m_c[0]; }
double Color::greenComponent() const { return toCalibratedRGB().m_c[1]; }
double Color::blueComponent() const { return toCalibratedRGB().m_c[2]; }
double Color::whiteComponent() const { return toCalibratedWhite().m_c[0]; }

// The HSV value is the largest channel.
double Color::brightnessComponent() const
{
    const Color rgb = toCalibratedRGB();
    return std::max({rgb.m_c[0], rgb.m_c[1], rgb.m_c[2]});
}

double Color::saturationComponent() const
{
    const Color rgb = toCalibratedRGB();
    const double max = std::max({rgb.m_c[0], rgb.m_c[1], rgb.m_c[2]});
    const double min = std::min({rgb.m_c[0], rgb.m_c[1], rgb.m_c[2]});
    // Black has max 0 and is given saturation 0 instead of a division by zero.
    return max <= 0.0 ? 0.0 : (max - min) / max;
}

// Inverse of calibratedHSB: for RGB (0, 1, 1), max is g, so h = (1 − 0)/1 + 2 = 3, and 3/6 = 0.5.
// Greys answer 0.
double Color::hueComponent() const
{
    const Color rgb = toCalibratedRGB();
    const double r = rgb.m_c[0], g = rgb.m_c[1], b = rgb.m_c[2];
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    if (d <= 0.0)
        return 0.0;
    double h;
    if (max == r)
        h = std::fmod((g - b) / d, 6.0);
    else if (max == g)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    h /= 6.0;
    return h < 0.0 ? h + 1.0 : h;
}

Color Color::withAlpha(double alpha) const
{
    // A null colour stays null, so setting an alpha cannot turn "no colour" into black.
    if (isNull())
        return {};
    Color copy = *this;
    copy.m_alpha = clamp01(alpha);
    return copy;
}

Color Color::toCalibratedRGB() const
{
    if (isRGB(m_space))
        return Color(Space::CalibratedRGB, m_c, m_alpha);
    if (isGray(m_space))
        return calibratedRGB(m_c[0], m_c[0], m_c[0], m_alpha);
    if (m_space == Space::DeviceCMYK) {
        const double k = m_c[3];
        // Each channel is (1 − ink) × (1 − k). For example, c = 1 with k = 0.5 gives r = 0 and g =
        // b = 0.5.
        return calibratedRGB((1 - m_c[0]) * (1 - k), (1 - m_c[1]) * (1 - k), (1 - m_c[2]) * (1 - k), m_alpha);
    }
    return {};
}

Color Color::toDeviceRGB() const
{
    // The calibrated result is retagged; a null result stays null.
    Color rgb = toCalibratedRGB();
    if (!rgb.isNull())
        rgb.m_space = Space::DeviceRGB;
    return rgb;
}

Color Color::toCalibratedWhite() const
{
    if (isGray(m_space))
        return calibratedWhite(m_c[0], m_alpha);
    const Color rgb = toCalibratedRGB();
    if (rgb.isNull())
        return {};
    // Exact greys skip the weighted sum, whose floating-point rounding could move the value
    // slightly.
    if (rgb.m_c[0] == rgb.m_c[1] && rgb.m_c[1] == rgb.m_c[2])
        return calibratedWhite(rgb.m_c[0], m_alpha); // a grey stays exactly itself
    // Luma weights: perceived brightness, so pure blue reads as dark.
    return calibratedWhite(0.299 * rgb.m_c[0] + 0.587 * rgb.m_c[1] + 0.114 * rgb.m_c[2], m_alpha);
}

Color Color::toGenericGray() const
{
    // Same values as toCalibratedWhite, only tagged as generic grey.
    Color gray = toCalibratedWhite();
    if (!gray.isNull())
        gray.m_space = Space::GenericGray;
    return gray;
}

// Both colours are brought to calibrated RGB, so the result is calibrated RGB whatever the inputs
// were. If either side cannot convert, the result is null.
Color Color::blended(double fraction, const Color& other) const
{
    const Color a = toCalibratedRGB(), b = other.toCalibratedRGB();
    if (a.isNull() || b.isNull())
        return {};
    const double f = clamp01(fraction);
    // Linear interpolation: fraction 0.25 from black to white gives 0.25 on each channel.
    auto mix = [f](double x, double y) { return x + (y - x) * f; };
    return calibratedRGB(mix(a.m_c[0], b.m_c[0]), mix(a.m_c[1], b.m_c[1]), mix(a.m_c[2], b.m_c[2]), mix(a.m_alpha, b.m_alpha));
}

QColor Color::toQColor() const
{
    const Color rgb = toCalibratedRGB();
    if (rgb.isNull())
        return QColor(0, 0, 0, 0);
    return QColor::fromRgbF(static_cast<float>(rgb.m_c[0]), static_cast<float>(rgb.m_c[1]),
                            static_cast<float>(rgb.m_c[2]), static_cast<float>(rgb.m_alpha));
}

bool Color::operator==(const Color& other) const
{
    // Exact comparison of the space tag, all four slots and alpha, so deviceRGB and calibratedRGB
    // with the same values differ.
    return m_space == other.m_space && m_c == other.m_c && m_alpha == other.m_alpha;
}

} // namespace platform

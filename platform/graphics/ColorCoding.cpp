/*
 * Maps colours to and from the archive form: a colour-space number plus a component list that ends
 * with alpha. Keyed archive data is built around that form and read back. colorComponents picks
 * the number from the colour's space, and colorFromComponents picks the factory from the number.
 * Short component lists still decode because missing slots take defaults. Null, pattern and
 * unreadable input all come back as the null colour.
 */
#include "platform/graphics/ColorCoding.h"

#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

namespace platform {
namespace {

// Colour-space numbers as written into archives; generic grey is stored as DeviceWhite.
enum ArchivedColorSpace { CalibratedRGB = 1, DeviceRGB = 2, CalibratedWhite = 3, DeviceWhite = 4, CMYK = 5 };

// Fallback for lists shorter than the colour space needs.
double at(const QList<double>& values, qsizetype index, double fallback)
{
    return index < values.size() ? values.at(index) : fallback;
}

} // namespace

ColorComponents colorComponents(const Color& color)
{
    // None and pattern leave this as constructed, with no colour-space number set here.
    ColorComponents archived;
    switch (color.space()) {
    case Color::Space::CalibratedRGB:
    case Color::Space::DeviceRGB:
        archived.colorSpace = color.space() == Color::Space::CalibratedRGB ? CalibratedRGB : DeviceRGB;
        archived.components = {color.component(0), color.component(1), color.component(2), color.alphaComponent()};
        break;
    case Color::Space::CalibratedWhite:
    case Color::Space::GenericGray:
        archived.colorSpace = color.space() == Color::Space::CalibratedWhite ? CalibratedWhite : DeviceWhite;
        archived.components = {color.component(0), color.alphaComponent()};
        break;
    case Color::Space::DeviceCMYK:
        archived.colorSpace = CMYK;
        archived.components = {color.component(0), color.component(1), color.component(2), color.component(3),
                               color.alphaComponent()};
        break;
    case Color::Space::None:
    case Color::Space::Pattern:
        break;
    }
    return archived;
}

Color colorFromComponents(const ColorComponents& archived)
{
    const QList<double>& c = archived.components;
    switch (archived.colorSpace) {
    case CalibratedRGB:
        // Missing channels read as 0 and a missing alpha as 1: a list {0.2, 0.4} becomes opaque
        // RGB (0.2, 0.4, 0).
        return Color::calibratedRGB(at(c, 0, 0), at(c, 1, 0), at(c, 2, 0), at(c, 3, 1));
    case DeviceRGB:
        return Color::deviceRGB(at(c, 0, 0), at(c, 1, 0), at(c, 2, 0), at(c, 3, 1));
    case CalibratedWhite:
        return Color::calibratedWhite(at(c, 0, 0), at(c, 1, 1));
    case DeviceWhite:
        return Color::genericGray(at(c, 0, 0), at(c, 1, 1));
    case CMYK:
        return Color::deviceCMYK(at(c, 0, 0), at(c, 1, 0), at(c, 2, 0), at(c, 3, 0), at(c, 4, 1));
    // Any other number, including one for a space not listed above, decodes to the null colour.
    default:
        return {};
    }
}

QByteArray archivedColorData(const Color& color)
{
    // Null colour gives empty data, which colorFromArchivedData reads back as null.
    if (color.isNull())
        return {};
    return KeyedArchiver::archivedData(CodedValue(colorComponents(color)));
}

Color colorFromArchivedData(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    // A decoding exception or a value of another kind both fall through to the null colour.
    try {
        const CodedValue value = KeyedUnarchiver::unarchivedObjectOfClasses({ArchiveClass::Color}, data);
        if (value.kind() == CodedValue::Kind::Color)
            return colorFromComponents(value.toColor());
    } catch (const Exception&) {
    }
    return {};
}

} // namespace platform

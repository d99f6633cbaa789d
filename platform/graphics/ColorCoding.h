#pragma once

#include "platform/archive/CodedValue.h"
#include "platform/graphics/Color.h"

namespace platform {

// Colours as keyed archives hold them: colour-space number and components.
ColorComponents colorComponents(const Color& color);
// Named and pattern colours and unknown spaces give "no colour".
Color colorFromComponents(const ColorComponents& components);

// A colour alone in an archive (empty for no colour), and back; damaged data gives no colour.
QByteArray archivedColorData(const Color& color);
Color colorFromArchivedData(const QByteArray& data);

} // namespace platform

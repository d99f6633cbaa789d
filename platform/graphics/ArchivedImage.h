#pragma once

#include "platform/archive/CodedValue.h"
#include "platform/graphics/Image.h"

namespace platform {

// Older documents hold pictures as the platform's archived image objects ("NSImage"):
// a list of representations, each carrying the encoded bitmap (TIFF, PNG, …) under
// "NSTIFFRepresentation". Reading one keeps the first bitmap that Qt's image readers
// decode. An object without a readable bitmap, or a damaged one, reads as nil and
// leaves one log line: it never fails the archive around it. Only reading is offered.
void registerArchivedImageCoding();

// The image of a decoded archived image object; null for nil and anything else.
Image archivedImage(const CodedValue& value);

} // namespace platform

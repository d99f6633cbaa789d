#pragma once

#include "platform/core/Date.h"

#include <QtGlobal>

#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

// Values read straight from the parsed tree's UTF-8 texts, for the per-point work of the
// readers. The common forms are read from the bytes; anything else goes through the general
// parsers, so every result equals theirs.
class TarvikDataImport;

namespace XMLImport {

// A number as QString::toDouble reads it (white space around ignored); none when the text is
// no number.
std::optional<double> numberFromText(std::string_view text);
// The number of a text, 0 when it is no number.
double numberOrZero(std::string_view text);
// A whole number kept as a double: the fraction dropped; 0 when the text is no number or the
// value lies outside the 64-bit range.
double wholeNumberOrZero(std::string_view text);
// A GPS time stamp as dateWithGPSTimeStamp reads it (fractions dropped, offsets applied).
std::optional<platform::Date> dateFromGPSText(std::string_view text);

// The first child element with that name.
inline pugi::xml_node childElement(const pugi::xml_node& parent, const char* name)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && child.name()[0] == name[0] && std::strcmp(child.name(), name) == 0)
            return child;
    return {};
}

// The element's text as the tree's content-for-sub-node gives it: null without the element or
// when its text is empty.
inline const char* contentOf(const pugi::xml_node& element)
{
    if (!element)
        return nullptr;
    const char* text = element.child_value();
    return *text ? text : nullptr;
}

// The text of the first child element with that name; null when there is none or its text is
// empty (as the tree's content-for-sub-node).
inline const char* childContent(const pugi::xml_node& parent, const char* name)
{
    return contentOf(childElement(parent, name));
}

// The number of child elements: room for the points of a track or segment, which holds little
// else. Their names are not compared, since reading them costs a cache miss each in a large tree.
qsizetype countChildElements(const pugi::xml_node& parent);
// Room in the open activity's track for `more` points, so that a long track is not moved (its
// memory touched afresh) again and again as it grows; nothing without an open activity.
void reserveTrackPoints(TarvikDataImport& data, qsizetype more);

// The first child element of each name in `names` (distinct names), in one pass over the
// children; a name without such child gets no node.
template <size_t N>
void firstChildElements(const pugi::xml_node& parent, const char* const (&names)[N], pugi::xml_node (&found)[N])
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        for (size_t i = 0; i < N; ++i) {
            if (name[0] == names[i][0] && !found[i] && std::strcmp(name, names[i]) == 0) {
                found[i] = child;
                break;
            }
        }
    }
}

} // namespace XMLImport

#pragma once

#include <QByteArray>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// A reader of GPX track segments straight from the file's bytes, for large tracks: the tree of
// a point costs more than reading it. Only segments written in the plain form that every device
// writes are read this way (elements, attributes, texts without references or carriage
// returns); a file with anything else is parsed whole into the tree, so that the values read
// are always the tree's.
namespace XMLImport {

// The texts of one point that the GPX reader reads. A view without data is a missing value;
// an empty view with data is an empty text.
struct GPXPointTexts {
    // The first "lat" and "lon" attributes.
    std::string_view latitude, longitude;
    // The first time and elevation elements' texts; missing when empty.
    std::string_view time, elevation;
    bool hasExtensions = false;
    // The first "gpxdata:" elements' texts in the extensions; missing when empty.
    std::string_view gpxdataHeartrate, gpxdataCadence, gpxdataDistance;
    bool hasTrackPointExtension = false;
    // The texts of the elements of the track point extension and of its distance, each the first
    // with the earliest prefix that has one; empty when the element has no text.
    std::string_view heartrate, cadence, power, temperature, distance;
};

// The element names of a segment and its points: plain or "gpx:".
struct GPXSegmentNames {
    QByteArray segment, point, time, ele, extensions;
};

// A segment whose body (its content between its tags) is left out of the skeleton.
struct GPXSegmentBody {
    qsizetype nameOffset = 0; // of the segment element's name in the skeleton
    qsizetype begin = 0;      // of the body in the file's bytes
    qsizetype childElements = 0;
};

// The segments left out of a parsed skeleton and the bytes they are read from.
struct GPXSkeleton {
    QByteArray data;
    std::vector<GPXSegmentBody> bodies;
    // The skeleton as parsed, in place: element names point into it.
    const char* parsed = nullptr;

    // The body left out of the segment element with that name in the parsed skeleton, if any.
    const GPXSegmentBody* bodyOf(const char* elementName) const;
};

// Writes to `skeleton` the document with every segment's body left out, wrapped in the fix root
// after `prolog` as the tree reads it, when `data` is GPX whose segments the scanner reads
// exactly and it has at least one; false otherwise (and `skeleton` holds anything).
bool makeGPXSkeleton(const QByteArray& data, std::optional<qsizetype> prolog, QByteArray& skeleton,
                     std::vector<GPXSegmentBody>& bodies);

// Calls `onPoint` for each point of the segment body at `begin` in `data`, the same points with
// the same texts as the tree would give; prefixes of the track point extension in the order
// they are tried. False (after some points) only for a body that makeGPXSkeleton refused.
bool scanGPXSegment(const QByteArray& data, qsizetype begin, const GPXSegmentNames& names,
                    const std::vector<QByteArray>& extensionPrefixes,
                    const std::function<void(const GPXPointTexts&)>& onPoint);

} // namespace XMLImport

/*
 * Reads and writes the track settings as plain keyed archive entries, one key per setting. Writing
 * always uses the current keys, while reading also accepts an older single zone set and two older
 * provider lists and converts them into the current fields through the two index helpers. Reading
 * starts from a default-constructed object, so any field it does not read keeps its member
 * default. It also raises opacity and thickness to floors and turns a zero drawing style into 1.
 * registerCoding ties decode to the class name stored in the archive.
 */
#include "src/core/library/TarvikDocumentTrackPreferences.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <algorithm>
#include <mutex>

using TrackPreferences = TarvikDocumentTrackPreferences;

namespace {

// Key strings built once. The current provider index is written under the version 3.3 key, so an
// archive written by this code takes the first branch of the provider lookup in decode.
struct Keys {
    const QString showDirection = QStringLiteral("showDirection");
    const QString showMyMarkers = QStringLiteral("showMyMarkers");
    const QString showSplitMarkers = QStringLiteral("showSplitMarkers");
    const QString absoluteSplitMetrics = QStringLiteral("absoluteSplitMetrics");
    const QString showStops = QStringLiteral("showStops");
    const QString showStopDuration = QStringLiteral("showStopDuration");
    const QString showPeaks = QStringLiteral("showPeaks");
    const QString numberOfPeaks = QStringLiteral("numberOfPeaks");
    const QString showSegments = QStringLiteral("showSegments");
    const QString decoration = QStringLiteral("decoration");
    const QString decorationOrientation = QStringLiteral("decorationOrientation");
    const QString primaryZonesIndex = QStringLiteral("primaryZonesIndex");
    const QString secondaryZonesIndex = QStringLiteral("secondaryZonesIndex");
    const QString collapseSelectionMetrics = QStringLiteral("collapseSelectionMetrics");
    const QString mapProviderIndex = QStringLiteral("mapProviderIndex_3_3");
    const QString mapOverlayProviderIndex = QStringLiteral("mapOverlayProviderIndex");
    const QString trackDrawingStyle = QStringLiteral("trackDrawingStyle");
    const QString automaticallyShowPointInfo = QStringLiteral("automaticallyShowPointInfo");
    const QString trackOpacity = QStringLiteral("trackOpacity");
    const QString trackThickness = QStringLiteral("trackThickness");
    // Older forms: one zone set for the track, and two older provider lists.
    const QString zonesIndex = QStringLiteral("zonesIndex");
    const QString mapProviderIndex32 = QStringLiteral("mapProviderIndex_3_2");
    const QString mapProviderIndexFirst = QStringLiteral("mapProviderIndex");
};

const Keys& keys()
{
    // Built on first use; C++ guarantees this initialization runs once even with concurrent
    // callers.
    static const Keys k;
    return k;
}

// The heart rate zone set, used when the single older zone set is upgraded.
constexpr qint64 kHeartRateZonesIndex = 3;
// Floors applied when reading: a stored opacity of 0.05 comes back as 0.1, and a thickness of 1
// comes back as 2.
constexpr double kMinimumStoredOpacity = 0.1;
constexpr double kMinimumStoredThickness = 2.0;

// The provider list of version 3.3 from the index of an older list.
qint64 mapProviderIndexOfVersion32(qint64 index)
{
    // For example, 3 becomes 2, while 0 and negative values are kept.
    return index > 0 ? index - 1 : index;
}

// Maps the first provider list onto version 3.3: 1 becomes 2 and 3 becomes 4, 0 and negatives
// stay, and any index of 4 or more falls back to 0.
qint64 mapProviderIndexOfFirstList(qint64 index)
{
    if (index >= 4)
        return 0;
    return index >= 1 ? index + 1 : index;
}

} // namespace

void TrackPreferences::registerCoding()
{
    // call_once registers the class a single time, however many calls or threads arrive, with
    // decode as its factory.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<TrackPreferences>(QStringLiteral("TarvikDocumentTrackPreferences"),
                                                   platform::ArchiveClass::Object, &TrackPreferences::decode);
    });
}

// Writes every setting under its current key and never the older keys. The unsigned drawing style
// is stored as a signed integer and cast back when read.
void TrackPreferences::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    const Keys& k = keys();
    coder.encodeBool(m_showDirection, k.showDirection);
    coder.encodeBool(m_showMyMarkers, k.showMyMarkers);
    coder.encodeBool(m_showSplitMarkers, k.showSplitMarkers);
    coder.encodeBool(m_absoluteSplitMetrics, k.absoluteSplitMetrics);
    coder.encodeBool(m_showStops, k.showStops);
    coder.encodeBool(m_showStopDuration, k.showStopDuration);
    coder.encodeBool(m_showPeaks, k.showPeaks);
    coder.encodeInteger(m_numberOfPeaks, k.numberOfPeaks);
    coder.encodeBool(m_showSegments, k.showSegments);
    coder.encodeInt32(m_decoration, k.decoration);
    coder.encodeInt32(m_decorationOrientation, k.decorationOrientation);
    coder.encodeInteger(m_primaryZonesIndex, k.primaryZonesIndex);
    coder.encodeInteger(m_secondaryZonesIndex, k.secondaryZonesIndex);
    coder.encodeBool(m_collapseSelectionMetrics, k.collapseSelectionMetrics);
    coder.encodeInteger(m_mapProviderIndex, k.mapProviderIndex);
    coder.encodeInteger(m_mapOverlayProviderIndex, k.mapOverlayProviderIndex);
    coder.encodeInteger(qint64(m_trackDrawingStyle), k.trackDrawingStyle);
    coder.encodeBool(m_automaticallyShowPointInfo, k.automaticallyShowPointInfo);
    coder.encodeDouble(m_trackOpacity, k.trackOpacity);
    coder.encodeDouble(m_trackThickness, k.trackThickness);
}

TrackPreferences::Ref TrackPreferences::decode(platform::KeyedUnarchiver& coder)
{
    using namespace plaincoding;
    const Keys& k = keys();
    // A default-constructed object, so the decoration styles and any field a branch below skips
    // keep what the constructor and the member defaults give them.
    auto p = std::make_shared<TrackPreferences>();
    p->m_showDirection = decodeBool(coder, k.showDirection);
    p->m_showMyMarkers = decodeBool(coder, k.showMyMarkers);
    p->m_showSplitMarkers = decodeBool(coder, k.showSplitMarkers);
    p->m_absoluteSplitMetrics = decodeBool(coder, k.absoluteSplitMetrics);
    p->m_showStops = decodeBool(coder, k.showStops);
    p->m_showStopDuration = decodeBool(coder, k.showStopDuration);
    p->m_showPeaks = decodeBool(coder, k.showPeaks);
    p->m_numberOfPeaks = decodeInteger(coder, k.numberOfPeaks);
    // The member default, true, is passed as the fallback for an archive without this key.
    p->m_showSegments = decodeBool(coder, k.showSegments, p->m_showSegments);

    // An archive with the older key takes this branch and never reads the decoration keys, so its
    // decoration stays Band with orientation 0.
    if (const std::optional<qint64> zonesIndex = decodeIntegerIfPresent(coder, k.zonesIndex)) {
        // The fur's second set is heart rate, unless heart rate colours the track already.
        p->m_primaryZonesIndex = *zonesIndex;
        // For example, an older set of 1 (pace) gives primary 1 and secondary 3, while an older
        // set of 3 gives primary 3 and secondary 0.
        p->m_secondaryZonesIndex = *zonesIndex == kHeartRateZonesIndex ? 0 : kHeartRateZonesIndex;
    } else {
        p->m_decoration = int(decodeInteger(coder, k.decoration));
        p->m_decorationOrientation = int(decodeInteger(coder, k.decorationOrientation));
        p->m_primaryZonesIndex = decodeInteger(coder, k.primaryZonesIndex);
        p->m_secondaryZonesIndex = decodeInteger(coder, k.secondaryZonesIndex);
    }
    p->m_collapseSelectionMetrics = decodeBool(coder, k.collapseSelectionMetrics);

    // Newest key first: an index under the 3.3 key is taken as is, and one under the 3.2 key or
    // the first key is converted. With none of them, the first-list conversion of 0 gives 0.
    if (const std::optional<qint64> index = decodeIntegerIfPresent(coder, k.mapProviderIndex))
        p->m_mapProviderIndex = *index;
    else if (const std::optional<qint64> index32 = decodeIntegerIfPresent(coder, k.mapProviderIndex32))
        p->m_mapProviderIndex = mapProviderIndexOfVersion32(*index32);
    else
        p->m_mapProviderIndex = mapProviderIndexOfFirstList(decodeInteger(coder, k.mapProviderIndexFirst));
    // Always written by this version; an older archive without it reads 0.
    p->m_mapOverlayProviderIndex = decodeInteger(coder, k.mapOverlayProviderIndex);
    const quint64 style = quint64(decodeInteger(coder, k.trackDrawingStyle));
    // A missing key reads 0, which is not kept: the style then becomes 1, the member default.
    p->m_trackDrawingStyle = style == 0 ? 1 : style;
    p->m_automaticallyShowPointInfo = decodeBool(coder, k.automaticallyShowPointInfo);
    // The member opacity, 1.0, is the fallback for a missing key, and any value read is raised to
    // at least 0.1.
    p->m_trackOpacity = std::max(decodeDouble(coder, k.trackOpacity, p->m_trackOpacity), kMinimumStoredOpacity);
    // No upper limit on reading.
    p->m_trackThickness = std::max(decodeDouble(coder, k.trackThickness, p->m_trackThickness), kMinimumStoredThickness);
    return p;
}

#pragma once

#include "framework/common/ChartTypes.h"
#include "platform/archive/Coding.h"

#include <limits>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// Zone decorations of a track on the map.
enum TarvikTrackDecoration : int {
    TarvikTrackDecorationNone = 0,
    TarvikTrackDecorationBand = 1,
    TarvikTrackDecorationFur = 2,
    TarvikTrackDecorationOnTrack = 3,
};

// The settings with plain setters, in declaration order: (type, name, Name).
// absoluteSplitMetrics: split and lap markers count their metrics from the start.
// decorationOrientation, trackDrawingStyle: the map's numbers for the side of a band or
// fur and for the style of the line. secondaryZonesIndex: the second set of the fur.
// mapProviderIndex, mapOverlayProviderIndex: indexes into the map's provider list.
#define TARVIK_TRACK_SETTINGS(X)                                                             \
    X(bool, showDirection, ShowDirection)                                                    \
    X(bool, showMyMarkers, ShowMyMarkers)                                                    \
    X(bool, showSplitMarkers, ShowSplitMarkers)                                              \
    X(bool, absoluteSplitMetrics, AbsoluteSplitMetrics)                                      \
    X(bool, showStops, ShowStops)                                                            \
    X(bool, showStopDuration, ShowStopDuration)                                              \
    X(bool, showPeaks, ShowPeaks)                                                            \
    X(qint64, numberOfPeaks, NumberOfPeaks)                                                  \
    X(bool, showSegments, ShowSegments)                                                      \
    X(int, decoration, Decoration)                                                           \
    X(int, decorationOrientation, DecorationOrientation)                                     \
    X(qint64, primaryZonesIndex, PrimaryZonesIndex)                                          \
    X(qint64, secondaryZonesIndex, SecondaryZonesIndex)                                      \
    X(bool, collapseSelectionMetrics, CollapseSelectionMetrics)                              \
    X(qint64, mapProviderIndex, MapProviderIndex)                                            \
    X(qint64, mapOverlayProviderIndex, MapOverlayProviderIndex)                              \
    X(quint64, trackDrawingStyle, TrackDrawingStyle)                                         \
    X(bool, automaticallyShowPointInfo, AutomaticallyShowPointInfo)                          \
    X(double, trackOpacity, TrackOpacity)

// How tracks are drawn on the map: the markers shown, the zone decoration and the two
// zone sets that colour it (indexes into a configuration's zone sets: 0 speed, 1 pace,
// 2 elevation, 3 heart rate, 4 cadence, 5 power, 6 gradient), the map provider and
// overlay, drawing style, opacity and thickness. The map track manager observes every
// property. No equality of its own. Main thread only.
class TarvikDocumentTrackPreferences : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentTrackPreferences>;
    // The overlay index that means no overlay.
    static constexpr qint64 kNoOverlay = std::numeric_limits<qint64>::max();

    TarvikDocumentTrackPreferences();
    // Every setting copied; its own decoration styles.
    Ref copy() const;

#define TARVIK_TRACK_ACCESSORS(Type, name, Name)                                             \
    Type name() const { return m_##name; }                                                   \
    void set##Name(Type value) { setAndNotify(m_##name, value, QStringLiteral(#name)); }
    TARVIK_TRACK_SETTINGS(TARVIK_TRACK_ACCESSORS)
#undef TARVIK_TRACK_ACCESSORS
    double trackThickness() const { return m_trackThickness; }
    // Whole points from 2 to 10 (NaN gives 10); changes only when the result differs.
    void setTrackThickness(double thickness);

    bool displaysPrimaryZones() const { return m_decoration != TarvikTrackDecorationNone; }
    bool displaysSecondaryZones() const { return m_decoration == TarvikTrackDecorationFur; }
    bool hasZonesOrientation() const
    {
        return m_decoration == TarvikTrackDecorationBand || m_decoration == TarvikTrackDecorationFur;
    }
    // The decorations with their names, for menus.
    const QList<platform::Ref<TarvikEnumDescriptionMapping>>& decorationStyles() const { return m_decorationStyles; }

    // Archive class "TarvikDocumentTrackPreferences", plain keyed coding; older zone and
    // provider keys are upgraded when read.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentTrackPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    bool m_showDirection = true;
    bool m_showMyMarkers = true;
    bool m_showSplitMarkers = true;
    bool m_absoluteSplitMetrics = false;
    bool m_showStops = false;
    bool m_showStopDuration = true;
    bool m_showPeaks = true;
    qint64 m_numberOfPeaks = 3;
    bool m_showSegments = true;
    int m_decoration = TarvikTrackDecorationBand;
    int m_decorationOrientation = 0;
    qint64 m_primaryZonesIndex = 3;
    qint64 m_secondaryZonesIndex = 0;
    QList<platform::Ref<TarvikEnumDescriptionMapping>> m_decorationStyles;
    bool m_collapseSelectionMetrics = false;
    qint64 m_mapProviderIndex = 0;
    qint64 m_mapOverlayProviderIndex = kNoOverlay;
    quint64 m_trackDrawingStyle = 1;
    bool m_automaticallyShowPointInfo = false;
    double m_trackOpacity = 1.0;
    double m_trackThickness = 6.0;
};

/*
 * Holds a document's track display settings. Most of them come from the TARVIK_TRACK_SETTINGS
 * list, which expands into both the key table entries and the field copies in copy(). The track
 * thickness is kept apart: it is rounded and clamped on every set. The key table also exposes
 * read-only zone flags that are re-announced whenever "decoration" changes, plus a localized list
 * of decoration styles.
 */
#include "src/core/library/TarvikDocumentTrackPreferences.h"

#include "platform/core/Localization.h"

#include <algorithm>
#include <cmath>

using TrackPreferences = TarvikDocumentTrackPreferences;

const platform::KeyTable& TrackPreferences::staticKeyTable()
{
    static const platform::KeyTable table = [] {
        platform::KeyTableBuilder<TrackPreferences> builder(&Object::staticKeyTable());
// Each list entry registers its getter and setter under the field's own name. Adding an entry
// extends the key table and copy() together.
#define TARVIK_TRACK_KEY(Type, name, Name) builder.property(QStringLiteral(#name), &TrackPreferences::name, &TrackPreferences::set##Name);
        TARVIK_TRACK_SETTINGS(TARVIK_TRACK_KEY)
#undef TARVIK_TRACK_KEY
        const QStringList decoration{QStringLiteral("decoration")};
        return builder.property(QStringLiteral("trackThickness"), &TrackPreferences::trackThickness, &TrackPreferences::setTrackThickness)
            .readOnly(QStringLiteral("displaysPrimaryZones"), &TrackPreferences::displaysPrimaryZones)
            .readOnly(QStringLiteral("displaysSecondaryZones"), &TrackPreferences::displaysSecondaryZones)
            .readOnly(QStringLiteral("hasZonesOrientation"), &TrackPreferences::hasZonesOrientation)
            .readOnly(QStringLiteral("decorationStyles"), &TrackPreferences::decorationStyles)
            .dependsOn(QStringLiteral("displaysPrimaryZones"), decoration)
            .dependsOn(QStringLiteral("displaysSecondaryZones"), decoration)
            .dependsOn(QStringLiteral("hasZonesOrientation"), decoration)
            .build();
    }();
    return table;
}

TrackPreferences::TarvikDocumentTrackPreferences()
{
    const auto style = [](TarvikTrackDecoration decoration, const char* key) {
        return TarvikEnumDescriptionMapping::mappingWithValue(unsigned(decoration),
                                                              platform::localized(QString::fromLatin1(key)));
    };
    // The styles are rebuilt with localized titles on each construction. copy() therefore does not
    // transfer them; the copy gets its own list from its constructor.
    m_decorationStyles = {style(TarvikTrackDecorationNone, "TRACK-DECO:None"),
                          style(TarvikTrackDecorationBand, "TRACK-DECO:Band"),
                          style(TarvikTrackDecorationFur, "TRACK-DECO:Fur"),
                          style(TarvikTrackDecorationOnTrack, "TRACK-DECO:On Track")};
}

TrackPreferences::Ref TrackPreferences::copy() const
{
    auto copied = std::make_shared<TrackPreferences>();
#define TARVIK_TRACK_COPY(Type, name, Name) copied->m_##name = m_##name;
    TARVIK_TRACK_SETTINGS(TARVIK_TRACK_COPY)
#undef TARVIK_TRACK_COPY
    copied->m_trackThickness = m_trackThickness;
    return copied;
}

void TrackPreferences::setTrackThickness(double thickness)
{
    // NaN fails every comparison and so ends at the upper limit.
    double points = std::round(thickness);
    // The thickness is rounded to whole points, then clamped to 2–10. Examples: 1.4 becomes 1,
    // then 2; 7.6 becomes 8; 25 becomes 10.
    if (!(points <= 10.0))
        points = 10.0;
    points = std::max(points, 2.0);
    // Notifications go out only when the clamped value actually changes.
    if (points != m_trackThickness)
        setAndNotify(m_trackThickness, points, QStringLiteral("trackThickness"));
}

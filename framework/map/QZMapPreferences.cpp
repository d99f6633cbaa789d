#include "framework/map/QZMapPreferences.h"

#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"

#include <QMutex>
#include <cmath>

using platform::Color;
using platform::Font;
using platform::TextAttributes;
using platform::localized;

const platform::KeyTable& QZMapPreferences::staticKeyTable()
{
    using P = QZMapPreferences;
    // Built once on the first call and chained to Object's table, so inherited keys stay
    // reachable; of this class's settings, only the properties listed here can be read or set by
    // name.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<P>(&Object::staticKeyTable())
            .property(QStringLiteral("performanceMode"), &P::performanceMode, &P::setPerformanceMode)
            .property(QStringLiteral("effectiveTrackPointDensity"), &P::effectiveTrackPointDensity,
                      &P::setEffectiveTrackPointDensity)
            .property(QStringLiteral("trackThickness"), &P::trackThickness, &P::setTrackThickness)
            .property(QStringLiteral("trackAlpha"), &P::trackAlpha, &P::setTrackAlpha)
            .property(QStringLiteral("trackDecorationStyle"), &P::trackDecorationStyle, &P::setTrackDecorationStyle)
            .property(QStringLiteral("trackBandThickness"), &P::trackBandThickness, &P::setTrackBandThickness)
            .property(QStringLiteral("trackDecorationOrientation"), &P::trackDecorationOrientation,
                      &P::setTrackDecorationOrientation)
            .property(QStringLiteral("showsDirectionMarkers"), &P::showsDirectionMarkers, &P::setShowsDirectionMarkers)
            .property(QStringLiteral("collapseSelectionMetricMarker"), &P::collapseSelectionMetricMarker,
                      &P::setCollapseSelectionMetricMarker)
            .property(QStringLiteral("metricUnitsForDistance"), &P::metricUnitsForDistance,
                      &P::setMetricUnitsForDistance)
            .property(QStringLiteral("recorderMode"), &P::recorderMode, &P::setRecorderMode)
            .property(QStringLiteral("zoomAllButtonOnly"), &P::zoomAllButtonOnly, &P::setZoomAllButtonOnly)
            .property(QStringLiteral("showsCoordinateOverlay"), &P::showsCoordinateOverlay,
                      &P::setShowsCoordinateOverlay)
            .property(QStringLiteral("tileLoadingDisabled"), &P::tileLoadingDisabled, &P::setTileLoadingDisabled)
            .property(QStringLiteral("diskCacheDisabled"), &P::diskCacheDisabled, &P::setDiskCacheDisabled)
            .build();
    return table;
}

std::shared_ptr<QZMapPreferences> QZMapPreferences::sharedPreferences(bool create)
{
    static QMutex mutex;
    static std::shared_ptr<QZMapPreferences> shared;
    // The mutex guards creation. With create false and no instance made yet, an empty pointer is
    // returned; once made, the instance lasts for the rest of the process.
    QMutexLocker lock(&mutex);
    if (create && !shared)
        shared = std::make_shared<QZMapPreferences>();
    return shared;
}

double QZMapPreferences::bubbleFontSize()
{
    // 10% smaller than the system's small font size.
    return Font::smallSystemFontSize() * 0.9;
}

TextAttributes QZMapPreferences::bubbleTextAttributes(const Color& color)
{
    return textAttributesWithSize(bubbleFontSize(), true, false, false, color);
}

TextAttributes QZMapPreferences::textAttributesWithSize(double size, bool bold, bool lineBreak, bool centered,
                                                        const Color& textColor, int textAlignment, double kerning)
{
    TextAttributes attributes;
    attributes.font = bold ? Font::boldSystemFont(size) : Font::systemFont(size);
    // A null colour falls back to the label colour.
    attributes.foregroundColor = textColor ? textColor : QZColors::labelColor();
    // Alignment 4, with no line break and no centring, leaves the paragraph style unset. Codes 0–3
    // choose left, right, centre or justified, and they override the centred flag because the
    // switch runs after it; any other code keeps what centred chose.
    if (lineBreak || centered || textAlignment != 4) {
        platform::ParagraphStyle paragraph;
        if (lineBreak)
            paragraph.lineBreakMode = platform::LineBreakMode::TruncateTail;
        if (centered)
            paragraph.alignment = platform::TextAlignment::Center;
        switch (textAlignment) {
        case 0: paragraph.alignment = platform::TextAlignment::Left; break;
        case 1: paragraph.alignment = platform::TextAlignment::Right; break;
        case 2: paragraph.alignment = platform::TextAlignment::Center; break;
        case 3: paragraph.alignment = platform::TextAlignment::Justified; break;
        default: break;
        }
        attributes.paragraphStyle = paragraph;
    }
    // A kerning of zero leaves kern unset instead of storing 0.
    if (kerning != 0.0)
        attributes.kern = kerning;
    return attributes;
}

void QZMapPreferences::setupTextAttributes()
{
    const double small = Font::smallSystemFontSize();
    const double normal = Font::systemFontSize();
    const double bubble = bubbleFontSize();
    // Sizes a to e are truncated to whole points, while f keeps its fraction. For example, small
    // 11 and normal 13 give a 8, b 9, c 13, d 10, e 7 and f 11.7.
    const double a = std::trunc(small * 0.8), b = std::trunc(small * 0.82), c = std::trunc(normal);
    const double d = std::trunc(normal * 0.8), e = std::trunc(small * 0.7), f = normal * 0.9;
    const auto white = [](double level, double alpha = 1.0) { return Color::calibratedWhite(level, alpha); };
    const auto boldText = [](double size, const Color& color) {
        return textAttributesWithSize(size, true, false, false, color);
    };
    const auto onMap = [](double size, const Color& color) {
        // Text drawn straight on the map truncates at the tail and is kerned 0.4 tighter.
        return textAttributesWithSize(size, false, true, false, color, 0, -0.4);
    };

    m_markerBubbleNormalTextAttributes = boldText(bubble, white(0));
    m_markerBubbleTruncatingTextAttributes = textAttributesWithSize(bubble, true, true, false, white(0));
    m_markerBubbleNormalTextShadowAttributes = boldText(bubble, white(1));
    m_markerBubbleAttentionTextAttributes = boldText(bubble, white(0.14));
    m_markerBubbleAttentionTextShadowAttributes = boldText(bubble, white(1, 0.8));
    m_markerBubbleSelectedTextAttributes = boldText(bubble, white(0.95));
    m_markerBubbleSelectedTextShadowAttributes = boldText(bubble, white(0));
    m_markerBubbleBackgroundTextAttributes = boldText(bubble, white(0.4));
    m_markerBubbleBackgroundTextShadowAttributes = boldText(bubble, white(0.95));
    m_markerInfoOverlayHeadingAttributes = boldText(a, white(1));
    m_markerInfoOverlayHeadingShadowAttributes = boldText(a, white(0.1));
    m_markerInfoOverlayTextAttributes = boldText(a, white(1));
    m_markerInfoOverlayTextShadowAttributes = boldText(a, white(0.1));
    m_markerInfoOverlayOnMapAttributes = onMap(b, white(0.25));
    m_markerInfoOverlayOnMapShadowAttributes = onMap(b, white(1));
    m_markerInfoOverlayOnMapBigAttributes = onMap(c, white(0.25));
    m_markerInfoOverlayOnMapBigShadowAttributes = onMap(c, white(1));
    // Cluster counts are centred; alignment 4 leaves that centring in place, and kerning is −0.7.
    m_markerPlacesClusterAttributes = textAttributesWithSize(d, false, false, true, white(0.25), 4, -0.7);
    // Cluster counts get no shadow: these attributes are reset to empty.
    m_markerPlacesClusterShadowAttributes.reset();
    m_markerRulerOverlayTextAttributes = textAttributesWithSize(e, false, false, false, white(0.15), 0, -0.4);
    m_markerButtonOverlayTextAttributes = textAttributesWithSize(f, false, false, false, white(0), 0, -0.7);
    m_mapDebugInfoTextAttributes = boldText(e, white(0, 0.5));
    m_mapDebugInfoTextShadowAttributes = boldText(e, white(1, 0.5));
}

void QZMapPreferences::setupTrackDecorationStyles()
{
    // Each entry's index is the value stored as trackDecorationStyle, so setup's default of 1
    // selects the second entry.
    m_trackDecorationStyles = {
        QZMapPreferenceIndexDescription::indexDescriptionWithName(localized(QStringLiteral("QZMapTrackDecoration-None")), 0),
        QZMapPreferenceIndexDescription::indexDescriptionWithName(localized(QStringLiteral("QZMapTrackDecoration-Band")), 1),
        QZMapPreferenceIndexDescription::indexDescriptionWithName(localized(QStringLiteral("QZMapTrackDecoration-Fur")), 2),
        QZMapPreferenceIndexDescription::indexDescriptionWithName(
            localized(QStringLiteral("QZMapTrackDecoration-OnTrack")), 3),
    };
}

QString QZMapPreferences::copyrightForProvider(const QZMapProviderRef& provider) const
{
    if (!provider)
        return QString();
    const QZMapTileLoadingSettings settings = tileLoadingSettings();
    if (settings.mapInfoRequestURIFormat.isEmpty() && settings.localURLAnswer && provider->usesDynamicRequestURL()) {
        const std::optional<QVariantMap> answer = settings.localURLAnswer(provider->name());
        const QString attribution = answer ? answer->value(QStringLiteral("attribution")).toString() : QString();
        if (!attribution.isEmpty())
            return attribution;
    }
    return provider->copyright();
}

void QZMapPreferences::setupProviders()
{
    using P = QZMapProvider;
    // Position in this list matters: entry 0 becomes the default base map in setup, and the index
    // accessors report positions in this list.
    m_mapProviders = {
        P::mapTilerMapWithName(QStringLiteral("Outdoors New"), QStringLiteral("Outdoors"), 0),
        P::mapboxSatelliteMapWithName(QStringLiteral("Satellite"), QString(), 0),
        P::mapboxSatelliteMapWithName(QStringLiteral("Satellite Streets"), QString(), 0),
        P::mapTilerMapWithName(QStringLiteral("Streets New"), QStringLiteral("Streets"), 0),
        P::mapTilerMapWithName(QStringLiteral("Bright New"), QStringLiteral("Bright"), 0),
        P::openStreetMapProviderWithName(QStringLiteral("OpenStreetMap"), 1),
        P::mapTilerMapWithName(QStringLiteral("Monochrome"), QString(), 3),
        P::mapTilerMapWithName(QStringLiteral("Circulation"), QString(), 3),
        P::mapTilerMapWithName(QStringLiteral("Cartogram"), QString(), 3),
        P::mapTilerMapWithName(QStringLiteral("Landscape"), QString(), 3),
    };
    const auto waymarked = [](const char* name, const char* key) {
        // The overlay's name is kept as given; only its display key is localised.
        return P::waymarkedTrailOverlayMapProviderWithName(QString::fromLatin1(name),
                                                           localized(QString::fromLatin1(key)), 20);
    };
    m_mapOverlayProviders = {
        waymarked("Waymarked:Hiking", "QZMap:Overlay:Waymarked-Trails:Hiking"),
        waymarked("Waymarked:Cycling", "QZMap:Overlay:Waymarked-Trails:Cycling"),
        waymarked("Waymarked:MTB", "QZMap:Overlay:Waymarked-Trails:MTB"),
        waymarked("Waymarked:Riding", "QZMap:Overlay:Waymarked-Trails:Riding"),
        waymarked("Waymarked:Slopes", "QZMap:Overlay:Waymarked-Trails:Slopes"),
        P::openSeaMapOverlayMapProviderWithName(QStringLiteral("OpenSeaMap"), 20),
    };
}

void QZMapPreferences::setup()
{
    setupTextAttributes();
    // Full track point density in both modes, with the effective density starting at that maximum.
    m_maximumTrackPointDensity = 1.0;
    m_maximumTrackPointDensityInHighPerformanceMode = 1.0;
    m_effectiveTrackPointDensity = m_maximumTrackPointDensity;
    m_minimumTrackThickness = 2.0;
    m_maximumTrackThickness = 10.0;
    // The default thickness of 6 lies inside the 2–10 range set just above.
    m_trackThickness = 6.0;
    m_trackAlpha = 1.0;
    m_trackDecorationStyle = 1;
    setupTrackDecorationStyles();
    m_trackBandThickness = 6.0;
    m_trackDecorationFurMinimumLength = 10.0;
    m_trackDecorationFurMaximumLength = 35.0;
    m_trackDecorationSpacing = 2.0;
    m_trackColor = QZColors::trackColor();
    m_trackSelectionColor = QZColors::trackSelectionColor();
    m_showsDirectionMarkers = true;
    m_metricUnitsForDistance = true;
    m_metricUnitsKilometers = localized(QStringLiteral("QZMAPUNITS-Kilometers"));
    m_metricUnitsMeters = localized(QStringLiteral("QZMAPUNITS-Meters"));
    m_imperialUnitsMiles = localized(QStringLiteral("QZMAPUNITS-Miles"));
    m_imperialUnitsFeet = localized(QStringLiteral("QZMAPUNITS-Feet"));
    {
        // The tile loading settings are reset while holding m_loadingMutex, the lock guarding
        // them.
        std::lock_guard lock(m_loadingMutex);
        m_loading = QZMapTileLoadingSettings();
    }
    setupProviders();
    // The provider lists are built first so the first base map can become the default; value(0)
    // gives a null provider rather than failing if the list is empty.
    m_mapProvider = m_mapProviders.value(0);
    m_mapOverlayProvider = nullptr;
    m_supportsPointInfo = true;
    m_autoPanToCurrentLocation = true;
    m_pulseColorGPS = QZColors::aquaColor();
    m_signalQuality = 1.0;
    m_continousZoom = true;
    m_animateZoomToTrack = true;
    m_animateZoomToPlaces = true;
    m_minimumPulloutZoomFactor = 4.0;
}

platform::Image QZMapPreferences::configurationButtonImage() const
{
    // A configuration image set explicitly wins; otherwise the named image is looked up on each
    // call.
    if (!m_configurationButtonImage.isNull())
        return m_configurationButtonImage;
    return QZImageCache::imageNamed(QStringLiteral("QZMapConfigureImage"));
}

qsizetype QZMapPreferences::currentMapProviderIndex() const
{
    // −1 when no provider is chosen or the chosen one is not in the list.
    return m_mapProvider ? m_mapProviders.indexOf(m_mapProvider) : -1;
}

qsizetype QZMapPreferences::currentMapOverlayProviderIndex() const
{
    return m_mapOverlayProvider ? m_mapOverlayProviders.indexOf(m_mapOverlayProvider) : -1;
}

void QZMapPreferences::setCurrentMapProviderByIndex(qsizetype index)
{
    // An out-of-range index leaves the base map unchanged.
    if (index < 0 || index >= m_mapProviders.size())
        return;
    // setMapProvider is called only when the provider really changes.
    if (m_mapProviders.at(index) != m_mapProvider)
        setMapProvider(m_mapProviders.at(index));
}

void QZMapPreferences::setCurrentMapOverlayProviderByIndex(qsizetype index)
{
    // For overlays, any out-of-range index, −1 included, turns the overlay off.
    if (index < 0 || index >= m_mapOverlayProviders.size()) {
        setMapOverlayProvider(nullptr);
        return;
    }
    if (m_mapOverlayProviders.at(index) != m_mapOverlayProvider)
        setMapOverlayProvider(m_mapOverlayProviders.at(index));
}

void QZMapPreferences::setMapProviderNamed(const QString& name)
{
    // The first provider with a matching name wins; an unknown name changes nothing.
    for (const QZMapProviderRef& provider : std::as_const(m_mapProviders)) {
        if (provider->name() == name) {
            setMapProvider(provider);
            return;
        }
    }
}

int QZMapPreferences::prerenderMapProviderImages()
{
    // Counts providers whose slice image is not null, over a freshly constructed preferences
    // object rather than this object's lists; that object is discarded on return.
    const QZMapPreferences fresh;
    int count = 0;
    for (const QZMapProviderRef& provider : fresh.mapProviders())
        count += provider->imageSlice().isNull() ? 0 : 1;
    return count;
}

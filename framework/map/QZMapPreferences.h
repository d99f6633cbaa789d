#pragma once

#include "framework/controls/QZMarkerPreferences.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferenceIndexDescription.h"
#include "framework/map/QZMapProvider.h"
#include "framework/map/QZMapTileLoadingSettings.h"
#include "platform/core/Object.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <QList>
#include <mutex>
#include <optional>

// A stored text style with its getter and setter.
#define QZMAP_TEXT_ATTRIBUTES(name, Name)                                                                              \
public:                                                                                                                \
    const TextAttributes& name() const { return m_##name; }                                                           \
    void set##Name(const TextAttributes& attributes) { m_##name = attributes; }                                        \
                                                                                                                       \
private:                                                                                                               \
    TextAttributes m_##name;

// A plain setting whose observers learn of every change under its own name.
#define QZMAP_PREFERENCE(Type, name, Name, initial)                                                                    \
public:                                                                                                                \
    Type name() const { return m_##name; }                                                                             \
    void set##Name(Type value) { setAndNotify(m_##name, std::move(value), QStringLiteral(#name)); }                   \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name = initial;

// A setting that the tile cache's background threads read: kept under the lock.
#define QZMAP_LOADING_SETTING(Type, name, Name)                                                                        \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        std::lock_guard lock(m_loadingMutex);                                                                          \
        return m_loading.name;                                                                                         \
    }                                                                                                                  \
    void set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        willChangeValueForKey(QStringLiteral(#name));                                                                  \
        {                                                                                                              \
            std::lock_guard lock(m_loadingMutex);                                                                      \
            m_loading.name = std::move(value);                                                                         \
        }                                                                                                              \
        didChangeValueForKey(QStringLiteral(#name));                                                                   \
    }

// The settings of one map: text styles of markers and overlays, track drawing, unit labels, the
// tile providers with the current choice, and what the tile cache sends to the map-URL service.
// Every map view makes its own. Written on the main thread; the tile-loading values are also read
// by background threads, under a lock or as one snapshot.
class QZMapPreferences : public platform::Object, public QZMarkerPreferences {
    PLATFORM_KEY_TABLE
public:
    using TextAttributes = platform::TextAttributes;
    using Color = platform::Color;
    using Image = platform::Image;
    using Providers = QList<QZMapProviderRef>;

    QZMapPreferences() { setup(); }
    // Every default, in the order of the settings below.
    void setup();

    // The process-wide instance, made when `create` and none exists; null otherwise.
    static std::shared_ptr<QZMapPreferences> sharedPreferences(bool create);

    // System font of the size (bold or not); the colour, else the palette's label colour; a
    // paragraph style only for truncation, centring or an alignment other than 4 (natural):
    // 0 left, 1 right, 2 centre, 3 justified.
    static TextAttributes textAttributesWithSize(double size, bool bold, bool lineBreak, bool centered,
                                                 const Color& textColor, int textAlignment = 4, double kerning = 0.0);
    static double bubbleFontSize();
    static TextAttributes bubbleTextAttributes(const Color& color);

    TextAttributes markerBubbleNormalTextAttributes() const override { return m_markerBubbleNormalTextAttributes; }
    TextAttributes markerBubbleAttentionTextAttributes() const override { return m_markerBubbleAttentionTextAttributes; }
    TextAttributes markerBubbleSelectedTextAttributes() const override { return m_markerBubbleSelectedTextAttributes; }
    TextAttributes markerBubbleBackgroundTextAttributes() const override
    {
        return m_markerBubbleBackgroundTextAttributes;
    }
    TextAttributes markerBubbleNormalTextShadowAttributes() const override
    {
        return m_markerBubbleNormalTextShadowAttributes;
    }
    TextAttributes markerBubbleAttentionTextShadowAttributes() const override
    {
        return m_markerBubbleAttentionTextShadowAttributes;
    }
    TextAttributes markerBubbleSelectedTextShadowAttributes() const override
    {
        return m_markerBubbleSelectedTextShadowAttributes;
    }
    TextAttributes markerBubbleBackgroundTextShadowAttributes() const override
    {
        return m_markerBubbleBackgroundTextShadowAttributes;
    }
    void setMarkerBubbleNormalTextAttributes(const TextAttributes& a) { m_markerBubbleNormalTextAttributes = a; }
    void setMarkerBubbleAttentionTextAttributes(const TextAttributes& a) { m_markerBubbleAttentionTextAttributes = a; }
    void setMarkerBubbleSelectedTextAttributes(const TextAttributes& a) { m_markerBubbleSelectedTextAttributes = a; }
    void setMarkerBubbleBackgroundTextAttributes(const TextAttributes& a) { m_markerBubbleBackgroundTextAttributes = a; }
    void setMarkerBubbleNormalTextShadowAttributes(const TextAttributes& a) { m_markerBubbleNormalTextShadowAttributes = a; }
    void setMarkerBubbleAttentionTextShadowAttributes(const TextAttributes& a)
    {
        m_markerBubbleAttentionTextShadowAttributes = a;
    }
    void setMarkerBubbleSelectedTextShadowAttributes(const TextAttributes& a)
    {
        m_markerBubbleSelectedTextShadowAttributes = a;
    }
    void setMarkerBubbleBackgroundTextShadowAttributes(const TextAttributes& a)
    {
        m_markerBubbleBackgroundTextShadowAttributes = a;
    }

private:
    TextAttributes m_markerBubbleNormalTextAttributes, m_markerBubbleNormalTextShadowAttributes,
        m_markerBubbleAttentionTextAttributes, m_markerBubbleAttentionTextShadowAttributes,
        m_markerBubbleSelectedTextAttributes, m_markerBubbleSelectedTextShadowAttributes,
        m_markerBubbleBackgroundTextAttributes, m_markerBubbleBackgroundTextShadowAttributes;

    QZMAP_TEXT_ATTRIBUTES(markerBubbleTruncatingTextAttributes, MarkerBubbleTruncatingTextAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerInfoOverlayHeadingAttributes, MarkerInfoOverlayHeadingAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerInfoOverlayHeadingShadowAttributes, MarkerInfoOverlayHeadingShadowAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerInfoOverlayTextAttributes, MarkerInfoOverlayTextAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerInfoOverlayTextShadowAttributes, MarkerInfoOverlayTextShadowAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerInfoOverlayOnMapAttributes, MarkerInfoOverlayOnMapAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerInfoOverlayOnMapShadowAttributes, MarkerInfoOverlayOnMapShadowAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerInfoOverlayOnMapBigAttributes, MarkerInfoOverlayOnMapBigAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerInfoOverlayOnMapBigShadowAttributes, MarkerInfoOverlayOnMapBigShadowAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerPlacesClusterAttributes, MarkerPlacesClusterAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerRulerOverlayTextAttributes, MarkerRulerOverlayTextAttributes)
    QZMAP_TEXT_ATTRIBUTES(markerButtonOverlayTextAttributes, MarkerButtonOverlayTextAttributes)
    QZMAP_TEXT_ATTRIBUTES(mapDebugInfoTextAttributes, MapDebugInfoTextAttributes)
    QZMAP_TEXT_ATTRIBUTES(mapDebugInfoTextShadowAttributes, MapDebugInfoTextShadowAttributes)

public:
    // None: nothing draws a shadow under place-cluster counts.
    const std::optional<TextAttributes>& markerPlacesClusterShadowAttributes() const
    {
        return m_markerPlacesClusterShadowAttributes;
    }
    void setMarkerPlacesClusterShadowAttributes(std::optional<TextAttributes> a)
    {
        m_markerPlacesClusterShadowAttributes = std::move(a);
    }

private:
    std::optional<TextAttributes> m_markerPlacesClusterShadowAttributes;

    // Track drawing and decoration.
    QZMAP_PREFERENCE(int, performanceMode, PerformanceMode, 0)
    QZMAP_PREFERENCE(double, maximumTrackPointDensity, MaximumTrackPointDensity, 1.0)
    QZMAP_PREFERENCE(double, maximumTrackPointDensityInHighPerformanceMode,
                     MaximumTrackPointDensityInHighPerformanceMode, 1.0)
    QZMAP_PREFERENCE(double, effectiveTrackPointDensity, EffectiveTrackPointDensity, 1.0)
    QZMAP_PREFERENCE(double, minimumTrackThickness, MinimumTrackThickness, 2.0)
    QZMAP_PREFERENCE(double, maximumTrackThickness, MaximumTrackThickness, 10.0)
    QZMAP_PREFERENCE(double, trackThickness, TrackThickness, 6.0)
    QZMAP_PREFERENCE(double, trackAlpha, TrackAlpha, 1.0)
    QZMAP_PREFERENCE(int, trackDecorationStyle, TrackDecorationStyle, 1)
    QZMAP_PREFERENCE(double, trackBandThickness, TrackBandThickness, 6.0)
    QZMAP_PREFERENCE(int, trackDecorationOrientation, TrackDecorationOrientation, 0)
    QZMAP_PREFERENCE(double, trackDecorationFurMinimumLength, TrackDecorationFurMinimumLength, 10.0)
    QZMAP_PREFERENCE(double, trackDecorationFurMaximumLength, TrackDecorationFurMaximumLength, 35.0)
    QZMAP_PREFERENCE(double, trackDecorationSpacing, TrackDecorationSpacing, 2.0)
    QZMAP_PREFERENCE(Color, trackColor, TrackColor, Color())
    QZMAP_PREFERENCE(Color, trackSelectionColor, TrackSelectionColor, Color())
    QZMAP_PREFERENCE(bool, showsDirectionMarkers, ShowsDirectionMarkers, true)
    QZMAP_PREFERENCE(quint64, trackDrawingStyle, TrackDrawingStyle, 0)
    QZMAP_PREFERENCE(int, trackHighlightFocusMode, TrackHighlightFocusMode, 0)
    QZMAP_PREFERENCE(bool, collapseSelectionMetricMarker, CollapseSelectionMetricMarker, false)
    QZMAP_PREFERENCE(bool, supportsPointInfo, SupportsPointInfo, true)
    QZMAP_PREFERENCE(bool, automaticallyShowPointInfo, AutomaticallyShowPointInfo, false)

public:
    // The four decoration styles (none, band, fur, on track) with their menu names.
    const QList<QZMapPreferenceIndexDescription>& trackDecorationStyles() const { return m_trackDecorationStyles; }
    void setupTrackDecorationStyles();

private:
    QList<QZMapPreferenceIndexDescription> m_trackDecorationStyles;

    // Map behaviour, location and buttons.
    QZMAP_PREFERENCE(bool, autoresizesMap, AutoresizesMap, false)
    QZMAP_PREFERENCE(bool, continousZoom, ContinousZoom, true)
    QZMAP_PREFERENCE(std::optional<QZMapCoordinate>, initialLocation, InitialLocation, std::nullopt)
    QZMAP_PREFERENCE(double, initialZoom, InitialZoom, 0.0)
    QZMAP_PREFERENCE(bool, animateZoomToTrack, AnimateZoomToTrack, true)
    QZMAP_PREFERENCE(bool, animateZoomToPlaces, AnimateZoomToPlaces, true)
    QZMAP_PREFERENCE(double, minimumPulloutZoomFactor, MinimumPulloutZoomFactor, 4.0)
    QZMAP_PREFERENCE(bool, zoomAllButtonOnly, ZoomAllButtonOnly, false)
    QZMAP_PREFERENCE(bool, mapInteractionDisabled, MapInteractionDisabled, false)
    QZMAP_PREFERENCE(bool, showsCoordinateOverlay, ShowsCoordinateOverlay, false)
    QZMAP_PREFERENCE(bool, recorderMode, RecorderMode, false)
    QZMAP_PREFERENCE(std::optional<QZMapCoordinate>, currentLocation, CurrentLocation, std::nullopt)
    QZMAP_PREFERENCE(bool, autoPanToCurrentLocation, AutoPanToCurrentLocation, true)
    QZMAP_PREFERENCE(Color, pulseColorGPS, PulseColorGPS, Color())
    QZMAP_PREFERENCE(double, signalQuality, SignalQuality, 1.0)
    QZMAP_PREFERENCE(Image, navigationButtonImage, NavigationButtonImage, Image())

public:
    // The stored image, or the resource image "QZMapConfigureImage" while none is stored.
    Image configurationButtonImage() const;
    void setConfigurationButtonImage(Image image)
    {
        setAndNotify(m_configurationButtonImage, std::move(image), QStringLiteral("configurationButtonImage"));
    }

private:
    Image m_configurationButtonImage;

    // Units of the scale ruler.
    QZMAP_PREFERENCE(bool, metricUnitsForDistance, MetricUnitsForDistance, true)
    QZMAP_PREFERENCE(QString, metricUnitsKilometers, MetricUnitsKilometers, QString())
    QZMAP_PREFERENCE(QString, metricUnitsMeters, MetricUnitsMeters, QString())
    QZMAP_PREFERENCE(QString, imperialUnitsMiles, ImperialUnitsMiles, QString())
    QZMAP_PREFERENCE(QString, imperialUnitsFeet, ImperialUnitsFeet, QString())

    // Providers: the offered lists and the current choices.
    QZMAP_PREFERENCE(Providers, mapProviders, MapProviders, Providers())
    QZMAP_PREFERENCE(QZMapProviderRef, mapProvider, MapProvider, nullptr)
    QZMAP_PREFERENCE(Providers, mapOverlayProviders, MapOverlayProviders, Providers())
    QZMAP_PREFERENCE(QZMapProviderRef, mapOverlayProvider, MapOverlayProvider, nullptr)

public:
    // -1 when there is no current provider (or it is not in its list).
    qsizetype currentMapProviderIndex() const;
    qsizetype currentMapOverlayProviderIndex() const;
    // An index outside the list is ignored; the current provider is not set again.
    void setCurrentMapProviderByIndex(qsizetype index);
    // An index outside the list switches the overlay off.
    void setCurrentMapOverlayProviderByIndex(qsizetype index);
    // The first base provider of that name, set even when current; no match changes nothing.
    void setMapProviderNamed(const QString& name);
    // Fills the image cache with the base providers' thumbnails; answers how many exist.
    static int prerenderMapProviderImages();

    // Tile loading and caching, and the values sent to the map-URL service.
    QZMAP_LOADING_SETTING(bool, tileLoadingDisabled, TileLoadingDisabled)
    QZMAP_LOADING_SETTING(bool, synchronousTileLoading, SynchronousTileLoading)
    QZMAP_LOADING_SETTING(bool, diskCacheDisabled, DiskCacheDisabled)
    QZMAP_LOADING_SETTING(quint64, cachePolicy, CachePolicy)
    QZMAP_LOADING_SETTING(QString, userAgent, UserAgent)
    QZMAP_LOADING_SETTING(QString, fixedAppBundleId, FixedAppBundleId)
    QZMAP_LOADING_SETTING(QString, logRequestURLFormat, LogRequestURLFormat)
    QZMAP_LOADING_SETTING(QString, mapInfoRequestURIFormat, MapInfoRequestURIFormat)
    QZMAP_LOADING_SETTING(QString, mapInfoTileLogURIFormat, MapInfoTileLogURIFormat)
    QZMAP_LOADING_SETTING(QString, mapInfoRequestURIClient, MapInfoRequestURIClient)
    QZMAP_LOADING_SETTING(QString, mapInfoRequestURIState, MapInfoRequestURIState)
    QZMAP_LOADING_SETTING(QString, mapInfoRequestURIVersion, MapInfoRequestURIVersion)
    QZMAP_LOADING_SETTING(QString, mapInfoRequestURIHash, MapInfoRequestURIHash)
    QZMAP_LOADING_SETTING(QString, mapInfoTileCounterMaxUserDefault, MapInfoTileCounterMaxUserDefault)
    QZMAP_LOADING_SETTING(qint64, mapInfoTileCounterMax, MapInfoTileCounterMax)
    QZMAP_LOADING_SETTING(QZMapLocalURLAnswer, localURLAnswer, LocalURLAnswer)

    // The attribution the map shows for the provider: the local answer's "attribution" when the
    // application answers the map-URL request itself, else the provider's own.
    QString copyrightForProvider(const QZMapProviderRef& provider) const;

    // All of the above as one consistent copy.
    QZMapTileLoadingSettings tileLoadingSettings() const
    {
        std::lock_guard lock(m_loadingMutex);
        return m_loading;
    }

private:
    void setupTextAttributes();
    void setupProviders();

    mutable std::mutex m_loadingMutex;
    QZMapTileLoadingSettings m_loading;
};

#undef QZMAP_TEXT_ATTRIBUTES
#undef QZMAP_PREFERENCE
#undef QZMAP_LOADING_SETTING

#pragma once

#include "platform/graphics/Image.h"

#include <QRectF>
#include <QString>
#include <memory>

class QZMapProvider;
using QZMapProviderRef = std::shared_ptr<const QZMapProvider>;

// One source of map tiles, a base map or an overlay. It holds no tile address: the addresses
// come from the map-URL service. Made once per preferences object and never changed after.
class QZMapProvider {
public:
    QZMapProvider(QString name, QString displayName, bool supportsRetina, QString copyright, QString description,
                  qint64 group, bool countTiles, double allowedCacheAgeDays);

    static std::shared_ptr<QZMapProvider> mapProviderWithName(const QString& name, const QString& displayName,
                                                              bool supportsRetina, const QString& copyright,
                                                              bool providesSatelliteImagery, int group,
                                                              bool countTiles, double allowedCacheAgeDays);
    static QZMapProviderRef mapTilerMapWithName(const QString& name, const QString& displayName, int group);
    static QZMapProviderRef mapTilerSatelliteMapWithName(const QString& name, const QString& displayName, int group);
    static QZMapProviderRef mapboxSatelliteMapWithName(const QString& name, const QString& displayName, int group);
    static QZMapProviderRef openStreetMapProviderWithName(const QString& name, int group);
    static QZMapProviderRef waymarkedTrailOverlayMapProviderWithName(const QString& name, const QString& displayName,
                                                                     int group);
    static QZMapProviderRef openSeaMapOverlayMapProviderWithName(const QString& name, int group);

    const QString& name() const { return m_name; }
    // The name when no display name was given.
    const QString& displayName() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    bool usesDynamicRequestURL() const { return m_usesDynamicRequestURL; }
    void setUsesDynamicRequestURL(bool uses) { m_usesDynamicRequestURL = uses; }
    bool supportsRetina() const { return m_supportsRetina; }
    const QString& copyright() const { return m_copyright; }
    const QString& description() const { return m_description; }
    qint64 group() const { return m_group; }
    bool countTiles() const { return m_countTiles; }
    double allowedCacheAgeDays() const { return m_allowedCacheAgeDays; }
    bool providesSatelliteImagery() const { return m_providesSatelliteImagery; }
    void setProvidesSatelliteImagery(bool provides) { m_providesSatelliteImagery = provides; }

    // Whole days since the date, truncated: usable while not a whole day ahead and no older
    // than the allowed age.
    bool canUseCachedTileWithDate(double secondsSinceReferenceDate) const;

    // The resource image "QZMapName" + the name without spaces; null when there is none.
    platform::Image image() const;
    // Where the menu thumbnail is cut from the image; depends on the locale's measurement system.
    static QRectF imageSliceFrame();
    // The bordered menu thumbnail, kept in the shared image cache under the name; null without image.
    platform::Image imageSlice() const;

private:
    QString m_name;
    QString m_displayName;
    bool m_usesDynamicRequestURL = true;
    bool m_supportsRetina = false;
    QString m_copyright;
    QString m_description;
    qint64 m_group = 0;
    bool m_countTiles = false;
    double m_allowedCacheAgeDays = 0.0;
    bool m_providesSatelliteImagery = false;
};

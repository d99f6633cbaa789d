#pragma once

#include <QImage>
#include <QRectF>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QZMapCountryIndex;

// Land, sea and country borders drawn from the place index's division rings, for tiles that
// have no picture of their own. The rings are read once, on first need, and projected onto the
// unit Mercator square; each zoom band keeps its own copy simplified to about half a pixel, made
// on first need. Drawing and building may run on several threads at once.
class QZMapLandSeaAtlas {
public:
    // Asked on first need; null or an index without readable rings makes an empty atlas.
    using IndexSource = std::function<QZMapCountryIndex*()>;

    // The zoom band beyond which rings are not simplified further.
    static constexpr int kFinestBand = 12;

    explicit QZMapLandSeaAtlas(IndexSource source);
    // The atlas of the application's place index, shared by every map.
    static std::shared_ptr<QZMapLandSeaAtlas> sharedAtlas();

    // True when the index gave no ring (reads the index on first call).
    bool isEmpty() const;
    qsizetype vertexCount() const;

    // The tile z/x/y at `size` × `size` pixels; null when the atlas is empty or the tile is
    // outside the world.
    QImage tileImage(qint64 z, qint64 x, qint64 y, int size) const;

    // The colours, for callers that tell land from sea.
    static QRgb seaColor();
    static QRgb landColor();
    static QRgb borderColor();

private:
    struct WorldPoint {
        float x, y;
    };
    struct Ring {
        QRectF bounds; // in the unit square, y southward
        quint32 first = 0;
        quint32 count = 0;
        quint32 country = 0; // 1-based, so that 0 is the sea
    };
    struct Band {
        std::vector<WorldPoint> points;
        std::vector<Ring> rings; // largest first, so that enclaves are drawn over their hosts
        // Per point: the ring whose edge runs back along the edge from this point to the next
        // (kNoPartner: none). Neighbouring divisions share their borders, and such a pair adds
        // nothing to the land when both rings are drawn.
        std::vector<quint32> edgePartners;
        // Ring indexes, country by country, each country first met with its largest ring.
        std::vector<quint32> ringsByCountry;
    };

    void load() const;
    void readIndex(QZMapCountryIndex& index) const;
    const Band& band(int level) const;
    static int bandLevel(qint64 z, int size);
    static Band simplified(const Band& source, double tolerance);
    static void sortLargestFirst(Band& band);
    static void markSharedEdges(Band& band);
    static void groupByCountry(Band& band);
    static constexpr quint32 kNoPartner = 0xffffffffu;
    static void orientClockwise(WorldPoint* points, quint32 count);
    void drawRings(const Band& band, qint64 z, qint64 x, qint64 y, int size, QImage& picture, QImage& ids) const;
    static void drawBorders(QImage& picture, const QImage& ids);

    IndexSource m_source;
    mutable std::once_flag m_loaded;
    mutable Band m_raw;
    mutable quint32 m_countryCount = 0;
    mutable std::array<std::once_flag, kFinestBand + 1> m_bandBuilt;
    mutable std::array<Band, kFinestBand + 1> m_bands;
};

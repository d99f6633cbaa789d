#pragma once

#include <QImage>
#include <QPointF>

#include <vector>

// Fills polygons into a 32-bit image without antialiasing: a pixel takes the value when its
// centre lies inside under the non-zero rule, the pixels an aliased QPainter fill sets. The
// country numbers of a land-and-sea tile come from thousands of small division rings, and a
// painter's set-up for each costs more than filling it. One filler per image and thread; buffers
// are kept between fills.
class QZMapLandSeaTileFill {
public:
    explicit QZMapLandSeaTileFill(QImage& image) : m_image(image) {}

    void fillPolygon(const QPointF* points, qsizetype count, QRgb value);
    // A shape of several rings filled as one under the non-zero rule: edges two of its rings
    // share, running opposite ways, may be left out.
    void beginShape();
    void addEdge(const QPointF& from, const QPointF& to);
    void fillShape(QRgb value);

private:
    struct Edge {
        int firstRow, lastRow;
        double topX, topY, step; // x at a row's centre: topX + (row + 0.5 - topY) × step
        int winding;
    };
    struct Crossing {
        double x;
        int winding;
    };

    void fillRowDirectly(const QPointF* points, qsizetype count, int row, QRgb value);
    void fillRow(int row, QRgb value);
    void fillSpans(int row, QRgb value);

    QImage& m_image;
    std::vector<Edge> m_edges;
    std::vector<const Edge*> m_active;
    std::vector<Crossing> m_crossings;
    bool m_damaged = false;
};

// Antialiased coverage of many rings at once: each edge adds the signed area it leaves to its
// right in the pixels it passes, and a running sum along each row gives every pixel's cover.
// Rings that turn the same way add up, so the sum, clamped to one, covers their union: one pass
// for all rings of a tile, and no seams where neighbouring rings meet.
class QZMapLandSeaTileCoverage {
public:
    explicit QZMapLandSeaTileCoverage(int size);

    // Edges may reach past the tile: only what lies on it counts.
    void addPolygon(const QPointF* points, qsizetype count);
    void addLine(QPointF from, QPointF to);
    // Blends `color` over the opaque 32-bit image, size × size, by coverage; pixels whose value
    // in `settled` is not zero (drawn over later) are left alone.
    void blend(QImage& image, QRgb color, const QImage* settled = nullptr) const;

private:
    // A part of an edge with 0 ≤ x ≤ size and 0 ≤ y ≤ size.
    void addLineOnTile(float x0, float y0, float x1, float y1);

    int m_size;
    int m_stride;
    std::vector<float> m_area;
};

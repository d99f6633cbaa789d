/*
 * Tests whether a point lies inside a packed border ring, reading each vertex straight from its
 * record bytes and flipping an inside flag at every edge that a ray from the point crosses.
 */
#include "framework/map/QZMapPackedRing.h"

bool QZMapPackedRing::contains(const QByteArray& ring, double latitude, double longitude)
{
    const qsizetype n = vertexCount(ring);
    if (n == 0)
        return false;
    const char* data = ring.constData();
    bool inside = false;
    // Starts with the last vertex as the previous one, so the closing edge from the last vertex
    // back to the first is tested too.
    double xj = readDouble(data + (n - 1) * kRecordSize);
    double yj = readDouble(data + (n - 1) * kRecordSize + 8);
    for (qsizetype i = 0; i < n; ++i) {
        const double xi = readDouble(data + i * kRecordSize);
        const double yi = readDouble(data + i * kRecordSize + 8);
        // Only edges that straddle the point's latitude count, which also keeps yj - yi from being
        // zero in the division; a crossing is counted when the point lies west of the edge at that
        // latitude.
        if ((yi > latitude) != (yj > latitude) && longitude < (latitude - yi) * (xj - xi) / (yj - yi) + xi)
            inside = !inside;
        xj = xi;
        yj = yi;
    }
    return inside;
}

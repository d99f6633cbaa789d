#pragma once

// A loopback tile server for the map tests: deterministic PNG tiles at "/{s}/{z}/{x}/{y}.png" (and
// "@2x.png"), the map-URL route "/mapurl" answering Base64 of gzip JSON that points back to the
// server, the tile-count route "/count" and the usage route "/usage". Answers of any route can be
// replaced (status, body, delay) while the server runs.

#include "framework/common/DataCompression.h"
#include "framework/map/QZMapCountryIndex.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <atomic>
#include <cmath>

namespace tarvik::test {

// The tile's own colour from z, x and y, with "z/x/y" written on it.
inline QImage drawnTile(int z, int x, int y, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv((x * 47 + y * 83 + z * 29) % 360, 90 + (z * 13) % 80, 200 + (x + y) % 50));
    QPainter painter(&image);
    painter.setPen(QColor(40, 40, 40));
    painter.drawRect(0, 0, side - 1, side - 1);
    QFont font = painter.font();
    font.setPixelSize(side / 8);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
    return image;
}

// Land and sea as the place index's border rings draw them (sampled in blocks of 8 pixels), with
// "z/x/y" written on the tile; plain colours when the index's resources are missing.
inline QImage landAndSeaTile(int z, int x, int y, int side)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    if (!index)
        return drawnTile(z, x, y, side);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const double world = double(side) * double(qint64(1) << z);
    constexpr int kBlock = 8;
    for (int py = 0; py < side; py += kBlock)
        for (int px = 0; px < side; px += kBlock) {
            const double worldX = double(x) * side + px + kBlock / 2.0, worldY = double(y) * side + py + kBlock / 2.0;
            const double longitude = worldX / world * 360.0 - 180.0;
            const double latitude = std::atan(std::sinh(M_PI * (1.0 - 2.0 * worldY / world))) * 180.0 / M_PI;
            const bool land = index->regionForCoordinate(QZMapCoordinate(latitude, longitude)).has_value();
            painter.fillRect(px, py, kBlock, kBlock, land ? QColor(226, 232, 206) : QColor(160, 200, 228));
        }
    painter.setPen(QColor(60, 60, 60));
    QFont font = painter.font();
    font.setPixelSize(side / 10);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
    painter.setPen(QColor(90, 90, 90, 120));
    painter.drawRect(0, 0, side - 1, side - 1);
    return image;
}

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The service's answer for the JSON object: Base64 of its gzip stream, in lines as servers send it.
inline QByteArray mapURLAnswer(const QJsonObject& object)
{
    const QByteArray base64 = gzipDeflate(QJsonDocument(object).toJson(QJsonDocument::Compact)).value().toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < base64.size(); i += 60)
        lines += base64.mid(i, 60) + "\n";
    return lines;
}

class MapTileServer {
public:
    MapTileServer() : m_server([this](const HttpRequest& request) { return answer(request); }) {}

    TestHttpServer& http() { return m_server; }
    QString baseURL() const { return m_server.baseURL(); }
    QJsonObject standardInfo() const
    {
        return QJsonObject{{"loresURL", baseURL() + "/{s}/{z}/{x}/{y}.png"},
                           {"hiresURL", baseURL() + "/{s}/{z}/{x}/{y}@2x.png"},
                           {"subdomains", QJsonArray{"a", "b", "c"}}};
    }
    // The map-URL service's answer; the standard information unless replaced.
    void setMapURLBody(const QByteArray& body)
    {
        QMutexLocker lock(&m_mutex);
        m_mapURLBody = body;
    }
    // Replaces the answer of every request whose target starts with the prefix.
    void setOverride(const QByteArray& targetPrefix, const HttpResponse& response)
    {
        QMutexLocker lock(&m_mutex);
        m_overrides.insert(targetPrefix, response);
    }
    void clearOverrides()
    {
        QMutexLocker lock(&m_mutex);
        m_overrides.clear();
    }
    // Tiles of land and sea from the place index, for pictures people look at.
    void setLandAndSea(bool on) { m_landAndSea = on; }
    // Milliseconds every tile answer waits (to see concurrency).
    void setTileDelay(int milliseconds) { m_tileDelay = milliseconds; }
    int tileRequests() const
    {
        int count = 0;
        for (const HttpRequest& request : m_server.requests())
            count += request.path().endsWith(".png") ? 1 : 0;
        return count;
    }

private:
    HttpResponse answer(const HttpRequest& request)
    {
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it)
                if (request.target.startsWith(it.key()))
                    return it.value();
        }
        HttpResponse response;
        const QByteArray path = request.path();
        if (path == "/mapurl") {
            QMutexLocker lock(&m_mutex);
            response.body = m_mapURLBody.isNull() ? mapURLAnswer(standardInfo()) : m_mapURLBody;
            return response;
        }
        if (path == "/count" || path == "/usage") {
            response.body = "OK";
            return response;
        }
        const QList<QByteArray> parts = path.split('/');
        if (parts.size() == 5 && path.endsWith(".png")) {
            const bool hires = parts[4].endsWith("@2x.png");
            const int y = parts[4].left(parts[4].indexOf(hires ? "@2x" : ".png")).toInt();
            response.contentType = "image/png";
            const int side = hires ? 512 : 256;
            response.body = pngBytes(m_landAndSea ? landAndSeaTile(parts[2].toInt(), parts[3].toInt(), y, side)
                                                  : drawnTile(parts[2].toInt(), parts[3].toInt(), y, side));
            response.delayMs = m_tileDelay;
            return response;
        }
        response.status = 404;
        response.body = "no such route";
        return response;
    }

    QMutex m_mutex;
    QByteArray m_mapURLBody;
    QHash<QByteArray, HttpResponse> m_overrides;
    std::atomic<int> m_tileDelay{0};
    std::atomic<bool> m_landAndSea{false};
    // Last: its thread stops before the state it reads goes.
    TestHttpServer m_server;
};

} // namespace tarvik::test

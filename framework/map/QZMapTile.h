#pragma once

#include "platform/core/Object.h"
#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QString>
#include <limits>
#include <mutex>

// One square tile of the spherical Mercator scheme at zoom z, column x (eastward from the
// antimeridian) and row y (southward), with its loading state and content. The content is the
// bytes as loaded with their decoded image, or a placeholder image; changes of the content are
// observable under "imageOrData". Loading state and content belong to the main thread; only the
// URL is also set and read by retrieval threads.
class QZMapTile : public platform::Object {
public:
    // No placeholder: empty or real content.
    static constexpr quint64 kNoPlaceholder = 0;
    // Composed of the four child tiles.
    static constexpr quint64 kChildrenPlaceholder = 1;
    // Land, sea and borders drawn from the place index, while no real picture is at hand.
    static constexpr quint64 kLandSeaPlaceholder = 2;
    // The matching quarter of the parent tile, enlarged.
    static constexpr quint64 kParentPlaceholder = std::numeric_limits<quint64>::max();

    QZMapTile(qint64 x, qint64 y, qint64 z) : m_x(x), m_y(y), m_z(z) {}

    qint64 x() const { return m_x; }
    qint64 y() const { return m_y; }
    qint64 z() const { return m_z; }

    QString URLString() const
    {
        std::lock_guard lock(m_urlMutex);
        return m_URLString;
    }
    void setURLString(const QString& url)
    {
        std::lock_guard lock(m_urlMutex);
        m_URLString = url;
    }

    // The bytes as loaded (empty for a placeholder) and the image shown.
    const QByteArray& imageData() const { return m_imageData; }
    const platform::Image& image() const { return m_image; }
    bool hasContent() const { return !m_image.isNull(); }
    // Real content: bytes and their decoded image, no placeholder.
    void setImageData(const QByteArray& data, const platform::Image& decoded);
    void setPlaceholder(const platform::Image& image, quint64 mode);

    bool loading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    bool usesPriorityLoading() const { return m_usesPriorityLoading; }
    void setUsesPriorityLoading(bool priority) { m_usesPriorityLoading = priority; }
    bool isUsed() const { return m_isUsed; }
    void setIsUsed(bool used) { m_isUsed = used; }
    quint64 placeholderMode() const { return m_placeholderMode; }

    bool hasImageData() const { return hasContent() && m_placeholderMode == kNoPlaceholder; }
    bool isUsingImagePlaceholder() const { return m_placeholderMode != kNoPlaceholder; }
    // "{ z/x/y }".
    QString description() const;

private:
    void setContent(const QByteArray& data, const platform::Image& image, quint64 mode);

    mutable std::mutex m_urlMutex;
    QString m_URLString;
    const qint64 m_x, m_y, m_z;
    QByteArray m_imageData;
    platform::Image m_image;
    bool m_loading = false;
    bool m_usesPriorityLoading = false;
    bool m_isUsed = false;
    quint64 m_placeholderMode = kNoPlaceholder;
};

using QZMapTileRef = std::shared_ptr<QZMapTile>;

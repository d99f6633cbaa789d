/*
 * Sets a tile's content through one path, so the placeholder mode, the bytes and the image change
 * together under a single imageOrData change notice. Real content keeps its bytes; a placeholder
 * stores an empty byte array.
 */
#include "framework/map/QZMapTile.h"

void QZMapTile::setImageData(const QByteArray& data, const platform::Image& decoded)
{
    setContent(data, decoded, kNoPlaceholder);
}

void QZMapTile::setPlaceholder(const platform::Image& image, quint64 mode)
{
    setContent(QByteArray(), image, mode);
}

void QZMapTile::setContent(const QByteArray& data, const platform::Image& image, quint64 mode)
{
    // The mode is set first: observers of the content read it.
    m_placeholderMode = mode;
    willChangeValueForKey(QStringLiteral("imageOrData"));
    m_imageData = data;
    m_image = image;
    didChangeValueForKey(QStringLiteral("imageOrData"));
}

QString QZMapTile::description() const
{
    // The zoom comes first, although the constructor takes x, y, z.
    return QStringLiteral("{ %1/%2/%3 }").arg(m_z).arg(m_x).arg(m_y);
}

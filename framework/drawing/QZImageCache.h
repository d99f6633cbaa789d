#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <QHash>
#include <QList>
#include <QSemaphore>
#include <QSizeF>
#include <QString>

#include <memory>

// Tinted and scaled copies of the template images among the resources, kept for the
// life of the process so that the many tiles and lists that draw the same icon in the
// same colour and size draw it once. Entries are never removed.
class QZImageCache {
public:
    using ImageRef = std::shared_ptr<const platform::Image>;

    static QZImageCache& sharedCache();
    virtual ~QZImageCache();
    QZImageCache(const QZImageCache&) = delete;
    QZImageCache& operator=(const QZImageCache&) = delete;

    // The cache lock (not re-entrant): callers of the plain lookup and store below
    // hold it; a holder must not call the tinted-image operations.
    void lock();
    void releaseLock();

    // The named template tinted with the colour and drawn at the size. Null when the
    // resources have no such image. Safe from any thread.
    ImageRef tintedScaledImageNamed(const QString& name, const platform::Color& color, QSizeF size);
    // The same at the template's own size, cached under the requested size.
    ImageRef tintedImageNamed(const QString& name, const platform::Color& color, QSizeF size);
    // The icon of a weather condition ("Partly Cloudy" is "wib_partlycloudy"), falling
    // back to the unknown-weather icon; null when neither exists.
    ImageRef imageForWeatherCondition(const QString& condition, const platform::Color& color, QSizeF size);

    // Plain lookup and store by (name, colour, size), without locking. A null colour
    // stores nothing findable.
    ImageRef cachedTintedImageNamed(const QString& name, const platform::Color& color, QSizeF size) const;
    void addCachedTintedImage(const ImageRef& image, const QString& name, const platform::Color& color, QSizeF size);
    // The same for untinted images (kept under white).
    ImageRef cachedImageWithName(const QString& name, QSizeF size) const;
    void setCachedImage(const ImageRef& image, const QString& name, QSizeF size);

    // Resource names: blanks and "-" removed, lower case, the prefix in front; the name
    // when such an image resource exists, else null.
    static QString internalImageFilenameForName(const QString& name, const QString& prefix);
    // Tries the name, then the alternative.
    static QString internalImageFilenameForIconWithName(const QString& name, const QString& prefix,
                                                        const QString& alternativeIcon);
    static QString internalImageFilenameForWeatherCondition(const QString& condition);

    // The named image of the resources (resources/images/<name>.png); null when absent.
    static platform::Image imageNamed(const QString& name);

protected:
    QZImageCache();

private:
    ImageRef internalTintedImageNamed(const QString& name, const platform::Color& color, QSizeF size, bool scaleImage);

    struct SizeKey {
        double width;
        double height;
        bool operator==(const SizeKey&) const = default;
    };
    friend size_t qHash(const SizeKey& key, size_t seed) { return qHashMulti(seed, key.width, key.height); }
    using BySize = QHash<SizeKey, ImageRef>;
    // Colours have no hash: a short list per name, searched by equality.
    using ByColor = QList<std::pair<platform::Color, BySize>>;

    QSemaphore m_waitLock{1};
    QHash<QString, ByColor> m_imageCache;
};

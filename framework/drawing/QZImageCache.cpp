/*
 * Loads PNG templates from the bundle's images folder, tints them and optionally scales them.
 * Results are kept in a two-level map: each name holds a list of colour entries, and each entry
 * hashes an exact width and height to a shared image. The tinted-image entry points go through
 * internalTintedImageNamed, which holds the single-permit semaphore across lookup, load and store,
 * so two threads asking for the same image build it once. The filename helpers turn free-text
 * names such as weather conditions into existing resource names before the lookup.
 */
#include "framework/drawing/QZImageCache.h"

#include "framework/drawing/ImageUtilities.h"
#include "platform/core/Bundle.h"

#include <QFileInfo>

namespace {

const QString kImageType = QStringLiteral("png");
const QString kImageFolder = QStringLiteral("images");

} // namespace

QZImageCache& QZImageCache::sharedCache()
{
    // Built on first use and shared by every caller for the life of the process.
    static QZImageCache cache;
    return cache;
}

QZImageCache::QZImageCache() = default;
QZImageCache::~QZImageCache() = default;

void QZImageCache::lock()
{
    m_waitLock.acquire();
}

void QZImageCache::releaseLock()
{
    m_waitLock.release();
}

platform::Image QZImageCache::imageNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QString path = platform::Bundle::pathForResource(name, kImageType, kImageFolder);
    return path.isEmpty() ? platform::Image() : platform::Image::fromFile(path);
}

QZImageCache::ImageRef QZImageCache::cachedTintedImageNamed(const QString& name, const platform::Color& color,
                                                            QSizeF size) const
{
    // A null colour is never stored, so a lookup with one can never hit.
    if (color.isNull())
        return nullptr;
    const auto byName = m_imageCache.constFind(name);
    if (byName == m_imageCache.constEnd())
        return nullptr;
    for (const auto& [entryColor, bySize] : *byName)
        if (entryColor == color)
            return bySize.value(SizeKey{size.width(), size.height()});
    return nullptr;
}

void QZImageCache::addCachedTintedImage(const ImageRef& image, const QString& name, const platform::Color& color,
                                        QSizeF size)
{
    // Indexing creates an empty list for a new name even when the colour is null; lookups treat
    // that empty list as a miss.
    ByColor& byColor = m_imageCache[name];
    if (color.isNull())
        return;
    for (auto& [entryColor, bySize] : byColor) {
        if (entryColor == color) {
            // QHash::insert replaces any image already kept under this colour and size.
            bySize.insert(SizeKey{size.width(), size.height()}, image);
            return;
        }
    }
    BySize bySize;
    bySize.insert(SizeKey{size.width(), size.height()}, image);
    byColor.append({color, bySize});
}

QZImageCache::ImageRef QZImageCache::cachedImageWithName(const QString& name, QSizeF size) const
{
    // White stands for untinted, so these calls share entries with white-tinted images of the same
    // name and size.
    return cachedTintedImageNamed(name, platform::Color::white(), size);
}

void QZImageCache::setCachedImage(const ImageRef& image, const QString& name, QSizeF size)
{
    addCachedTintedImage(image, name, platform::Color::white(), size);
}

QZImageCache::ImageRef QZImageCache::internalTintedImageNamed(const QString& name, const platform::Color& color,
                                                              QSizeF size, bool scaleImage)
{
    lock();
    const QSemaphoreReleaser releaser(m_waitLock); // released on every way out, exceptions included
    ImageRef result = cachedTintedImageNamed(name, color, size);
    if (!result) {
        const platform::Image templateImage = imageNamed(name);
        if (!templateImage.isNull()) {
            result = std::make_shared<const platform::Image>(
                tintedImageFromTemplate(templateImage, color, scaleImage ? size : QSizeF(0, 0)));
            addCachedTintedImage(result, name, color, size);
        } else if (!templateImage.bitmap().isNull()) {
            // An image without a size is handed out as loaded and not kept.
            result = std::make_shared<const platform::Image>(templateImage);
        }
    }
    return result;
}

QZImageCache::ImageRef QZImageCache::tintedScaledImageNamed(const QString& name, const platform::Color& color, QSizeF size)
{
    return internalTintedImageNamed(name, color, size, true);
}

QZImageCache::ImageRef QZImageCache::tintedImageNamed(const QString& name, const platform::Color& color, QSizeF size)
{
    return internalTintedImageNamed(name, color, size, false);
}

QZImageCache::ImageRef QZImageCache::imageForWeatherCondition(const QString& condition, const platform::Color& color,
                                                              QSizeF size)
{
    const QString filename = internalImageFilenameForWeatherCondition(condition);
    // A null filename means that neither the condition's icon nor the fallback icon exists.
    return filename.isNull() ? nullptr : tintedScaledImageNamed(filename, color, size);
}

QString QZImageCache::internalImageFilenameForName(const QString& name, const QString& prefix)
{
    QString simplified;
    // Spaces, tabs and hyphens are dropped and every other character stays, so "Light-Rain" with
    // prefix "wib_" becomes "wib_lightrain".
    for (const QChar c : name)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('-'))
            simplified.append(c);
    const QString resourceName = prefix + simplified.toLower();
    const QString path = platform::Bundle::pathForResource(resourceName, kImageType, kImageFolder);
    // completeBaseName drops the .png and gives the name that imageNamed expects. A missing
    // resource gives a null string, which the callers test with isNull.
    return path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
}

QString QZImageCache::internalImageFilenameForIconWithName(const QString& name, const QString& prefix,
                                                           const QString& alternativeIcon)
{
    QString filename;
    if (!name.isEmpty())
        filename = internalImageFilenameForName(name, prefix);
    // An empty name goes straight to the alternative, which gets the same prefix.
    if (filename.isNull() && !alternativeIcon.isEmpty())
        filename = internalImageFilenameForName(alternativeIcon, prefix);
    return filename;
}

QString QZImageCache::internalImageFilenameForWeatherCondition(const QString& condition)
{
    return internalImageFilenameForIconWithName(condition, QStringLiteral("wib_"), QStringLiteral("unknown"));
}

/*
 * Gives the application icon from a settable override, falling back to the resource image loaded
 * once.
 */
#include "framework/controls/QZApplicationIcon.h"
#include "framework/drawing/QZImageCache.h"

using namespace platform;

namespace {

std::optional<Image>& replacedIcon()
{
    static std::optional<Image> icon;
    return icon;
}

} // namespace

Image QZApplicationIcon()
{
    // An engaged optional wins even when it holds a null image, which means no icon.
    if (replacedIcon())
        return *replacedIcon();
    static const Image resource = QZImageCache::imageNamed(QStringLiteral("ApplicationIcon"));
    return resource;
}

void QZSetApplicationIcon(std::optional<Image> icon)
{
    replacedIcon() = std::move(icon);
}

#include "framework/controls/QZTitlebarCover.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

double coveredTitlebarHeight(const platform::View& view)
{
    platform::Window* window = view.window();
    if (!window)
        return 0.0;
    const QRectF layout = window->contentLayoutRect();
    platform::View* content = window->contentView();
    const QRectF contentRect = content ? content->convertRectToView(content->bounds(), nullptr) : QRectF();
    if (layout == contentRect)
        return 0.0;
    // A view without size yet stands for the whole content until it is laid out.
    const QRectF mine = view.bounds().isEmpty() ? contentRect : view.convertRectToView(view.bounds(), nullptr);
    return std::max(0.0, (mine.y() + mine.height()) - (layout.y() + layout.height()));
}

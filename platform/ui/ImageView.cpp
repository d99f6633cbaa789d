/*
 * Creates its image cell in the constructor, so cell() is set before image() reads it; setImage
 * stores the image in the cell and asks for a redraw.
 */
#include "platform/ui/ImageView.h"

namespace platform {

ImageView::ImageView(const QRectF& frame) : Control(frame)
{
    setCell(std::make_unique<Cell>(Cell::Kind::Image));
}

void ImageView::setImage(const Image& image)
{
    cell()->setImage(image);
    setNeedsDisplay();
}

} // namespace platform

#pragma once

#include "platform/ui/Control.h"

namespace platform {

// Shows an image scaled down to fit its bounds (never up), centred, through an image cell.
class ImageView : public Control {
public:
    explicit ImageView(const QRectF& frame = QRectF());

    const Image& image() const { return cell()->image(); }
    void setImage(const Image& image);
};

} // namespace platform

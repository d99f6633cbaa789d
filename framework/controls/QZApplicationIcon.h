#pragma once

#include "platform/graphics/Image.h"

#include <optional>

// The application's icon as the message view, the progress sheets and the About panel show
// it: the resource image "ApplicationIcon"; null when absent.
platform::Image QZApplicationIcon();
// Replaces the icon (a null image stands for none); std::nullopt returns to the resource.
void QZSetApplicationIcon(std::optional<platform::Image> icon);

#pragma once

#include "platform/graphics/Image.h"

// The user's own picture: the desktop's account image "~/.face" (the home folder as Qt sees
// it). Null when there is none or it is no image.
platform::Image userAccountPicture();

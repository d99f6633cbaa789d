#pragma once

#include "platform/graphics/Image.h"

// Pictures of the athlete and of log entries are kept at most 1024 by 1024 points
// (archived through ArchivedPicture.h).

platform::Image shrinkedAthletePicture(const platform::Image& image);
// The bundle image "pl_athlete", shown where there is no picture.
platform::Image athletePlaceholderImage();

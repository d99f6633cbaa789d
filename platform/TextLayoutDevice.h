#pragma once

class QPaintDevice;

namespace platform {

// The 72-dpi device text is measured and laid out on, so one point is one unit of user space.
QPaintDevice* textLayoutDevice();

} // namespace platform

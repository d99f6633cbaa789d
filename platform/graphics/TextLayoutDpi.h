#pragma once

namespace platform {

// The resolution Qt lays text out at when no device is given. Fonts are sized against
// it so that a size of n points is n units of user space at every scale.
double textLayoutDpi();

} // namespace platform

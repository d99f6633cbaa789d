#pragma once

#include <memory>

namespace platform {

// Objects that are shared by reference are held through this.
template <class T>
using Ref = std::shared_ptr<T>;

} // namespace platform

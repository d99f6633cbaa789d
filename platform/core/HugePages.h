#pragma once

#include <cstddef>

namespace platform {

// Advises the kernel to back the whole 2 MiB pages inside a large buffer that is about to be
// written with huge pages: one fault instead of 512 when it is first touched, which is most of
// the cost of tens of megabytes of fresh memory. Only advice: buffers below 4 MiB, systems
// without the facility and a refusal change nothing.
void adviseHugePages(const void* data, std::size_t bytes);

} // namespace platform

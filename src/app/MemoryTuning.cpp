#include "src/app/MemoryTuning.h"

#include <cstdlib>

#include <unistd.h>

namespace {

constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
constexpr const char* kTunedMarker = "TARVIK_MEMORY_TUNED";
constexpr const char* kTunables = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864";

} // namespace

void restartWithTunedMemoryIfNeeded(char** argv)
{
    if (std::getenv(kTunedMarker)) {
        // The setting is taken; programs started from here get the environment as it was.
        unsetenv(kTunablesVariable);
        unsetenv(kTunedMarker);
        return;
    }
    if (std::getenv(kTunablesVariable) || !argv || !argv[0])
        return;
    setenv(kTunablesVariable, kTunables, 1);
    setenv(kTunedMarker, "1", 1);
    execv("/proc/self/exe", argv);
    // Not restarted: the program runs on with the allocator as it is.
    unsetenv(kTunablesVariable);
    unsetenv(kTunedMarker);
}

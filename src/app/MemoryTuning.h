#pragma once

// Opening a large log allocates a few hundred megabytes in small pieces on every core, and each
// fresh 4 KiB page costs a fault. The allocator takes huge pages and grows its heaps in large
// steps only when told so at process start: the program starts itself once more with that
// setting. A setting of the user's own is left as it is. Call before anything else in main().
void restartWithTunedMemoryIfNeeded(char** argv);

#include "platform/memory.h"

#include <malloc.h>

namespace platform {

namespace {

// Blocks from this size on are mapped on their own. A fixed threshold also keeps the allocator from raising it
// after each freed record buffer, which would put the next ones in the heap again.
constexpr int LargeBlockBytes = 256 * 1024;

}  // namespace

void ReturnLargeBlocksToTheSystem() { ::mallopt(M_MMAP_THRESHOLD, LargeBlockBytes); }

}  // namespace platform

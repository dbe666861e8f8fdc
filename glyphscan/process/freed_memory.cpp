#include "glyphscan/process/freed_memory.h"

#include <malloc.h>

namespace glyphscan {

void keepFreedMemoryForReuse() {
    // Large blocks from the heap rather than from their own mappings, which free() unmaps, and
    // the top of the heap never trimmed. Peak memory stays what the largest stage needs.
    constexpr int kLargest = 1 << 30;
    mallopt(M_MMAP_THRESHOLD, kLargest);
    mallopt(M_TRIM_THRESHOLD, kLargest);
}

}  // namespace glyphscan

#include "platform/core/large_buffers.hpp"

#include <malloc.h>

namespace qel {

void keep_large_buffers_resident() {
  // The largest the allocator allows for its heaps; a buffer above it is mapped on its own.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace qel

#include "platform/core/large_buffers.hpp"

#include <malloc.h>

namespace qel {

void keep_large_buffers_resident() {
  // The largest the allocator allows for its heaps; a buffer above it is mapped on its own.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Each worker thread would otherwise have a heap of its own, each one cold at its first
  // large buffer.
  mallopt(M_ARENA_MAX, 2);
}

}  // namespace qel

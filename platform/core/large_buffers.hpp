#pragma once

namespace qel {

// Keeps the memory of freed large buffers (request bodies, file contents) for the next
// ones. Memory the system hands out anew costs a fault on the first touch of each page,
// which for a body of megabytes costs far more than its bytes; the allocator would
// otherwise give every large buffer back to the system when it is freed.
void keep_large_buffers_resident();

}  // namespace qel

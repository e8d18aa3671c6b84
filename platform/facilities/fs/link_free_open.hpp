#pragma once
// Opening a resolved path so that no symbolic link is followed on the way: a link put in
// place after the path was judged makes the open fail instead of leading elsewhere.

#include <sys/types.h>

#include <string>

namespace qel {

// open(2) of an absolute path in which no component, the last included, may be a symbolic
// link; -1 with errno set (ELOOP for a link) on failure.
int open_without_links(const std::string& path, int flags, mode_t mode = 0);

// The same, walking one component at a time; the way taken where openat2 is missing.
int open_without_links_by_component(const std::string& path, int flags, mode_t mode = 0);

}  // namespace qel

#pragma once
// The file the kernel would open for a path.

#include <string>
#include <string_view>

#include "platform/core/result.hpp"

namespace qel {

// The file the kernel would open for `path`: the absolute path with every symbolic link,
// "." and ".." resolved component by component, as the kernel walks it. Only the last
// component may be missing (a file yet to be made); a path holding NUL is refused.
Result<std::string> resolve_path(std::string_view path);

}  // namespace qel

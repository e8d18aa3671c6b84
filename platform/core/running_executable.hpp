#pragma once
// The one reader of the running program's own file.

#include <filesystem>

#include "platform/core/result.hpp"

namespace qel {

// The path of the running program's executable; an error when the system does not say.
Result<std::filesystem::path> running_executable();

}  // namespace qel

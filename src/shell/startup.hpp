#pragma once
// Building the application context on a start-up thread of its own.

#include <functional>

#include "platform/core/app_config.hpp"

namespace qel {

inline constexpr std::size_t kStartupThreadStack = 8 * 1024 * 1024;
inline constexpr char kStartupThreadName[] = "create generated app context now";  // 32 characters

using ContextBuilder = std::function<AppContext(AssetTable)>;

// Builds the context on the start-up thread and waits for it. Ends the process with
// status 101 when the thread cannot be created or the builder fails.
AppContext create_context_on_startup_thread(ContextBuilder build, AssetTable assets);

}  // namespace qel

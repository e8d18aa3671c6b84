#pragma once
// Runs one piece of start-up work on a thread of its own with a chosen stack size.

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/core/result.hpp"

namespace qel {

enum class ThreadOutcome { finished, failed };

// Runs `body` on a new thread named `name` with `stack_bytes` of stack and waits for it.
// A fatal error or exception inside `body` writes its message to standard error and gives
// `failed`. An error means the thread could not be created.
Result<ThreadOutcome> run_on_thread(std::string_view name, std::size_t stack_bytes,
                                    std::function<void()> body);

}  // namespace qel

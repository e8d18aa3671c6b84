#pragma once
// A fatal error ends the current thread's work at once. On the main thread it ends the
// process (message on stderr, status 101); a worker thread's boundary reports it instead.

#include <stdexcept>
#include <string>
#include <string_view>

namespace qel {

inline constexpr int kFatalExitStatus = 101;

class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fatal(std::string_view message) { throw FatalError(std::string(message)); }

// Writes the message to standard error and ends the process with status 101.
[[noreturn]] void exit_fatally(std::string_view message);

}  // namespace qel

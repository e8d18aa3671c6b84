/*
 * Prints the message, then ends the process without running atexit handlers or static destructors.
 */
#include "platform/core/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace qel {

void exit_fatally(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(kFatalExitStatus);
}

}  // namespace qel

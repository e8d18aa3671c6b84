/*
 * Formats a counter value as a fixed-width window label.
 */
#include "src/commands/window_label.hpp"

#include <cstdio>

namespace qel {

std::string document_window_label(std::uint64_t number) {
  // Sixteen digits and the terminating null; 26 gives 000000000000001a.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
  return std::string("window-w") + digits;
}

}  // namespace qel

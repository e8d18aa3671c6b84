#pragma once
// The process's command-line arguments, read when asked.

#include <string>
#include <string_view>
#include <vector>

namespace qel {

// The arguments as the operating system split them, the program first, as UTF-8 text
// (bytes that are not valid UTF-8 become U+FFFD).
std::vector<std::string> process_arguments();

// The same arguments as raw bytes.
std::vector<std::string> raw_process_arguments();

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

}  // namespace qel

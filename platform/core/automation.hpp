#pragma once
// What a WebDriver session drives. Its first browsing context is the web view of the main
// window, the one the program opens at start; until that window is built there is none, and
// the driver waits for it.

#include <string_view>

namespace qel {

inline constexpr std::string_view kFirstDrivenWindow = "main";

}  // namespace qel

#pragma once
// The platform's page scripts (platform/**/*.js), embedded at build time.

#include <string_view>

namespace qel {

// The script at this path below platform/, e.g. "core/window_bootstrap.js"; empty when
// there is none.
std::string_view platform_script(std::string_view path);

}  // namespace qel

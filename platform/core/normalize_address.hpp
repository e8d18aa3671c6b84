#pragma once
// An address as the opener's scope and the deep links judge it.

#include <optional>
#include <string>
#include <string_view>

namespace qel {

// The address with its scheme in lower case, when it has a valid scheme and no blank or
// control character; nullopt otherwise.
std::optional<std::string> normalize_address(std::string_view url);

}  // namespace qel

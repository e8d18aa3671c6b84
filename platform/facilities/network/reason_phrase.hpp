#pragma once
// The standard reason phrase of an HTTP status code.

#include <optional>
#include <string_view>

namespace qel::network {

std::optional<std::string_view> reason_phrase(long status);

}  // namespace qel::network

#pragma once
// Standard Base64 (with padding) decoding with the decoder's own error texts.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/result.hpp"

namespace qel::updater {

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace qel::updater

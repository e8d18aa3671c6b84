#pragma once
// Verification of minisign signatures (Ed25519; legacy and BLAKE2b-prehashed forms).

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/result.hpp"

namespace qel::updater {

// pubkey and signature are Base64 of the text of a minisign public key file and of a
// signature file. Checks the key id, the signature over the data and the global signature
// over the signature and its trusted comment.
Status verify_minisign(std::span<const std::uint8_t> data, std::string_view pubkey, std::string_view signature);

}  // namespace qel::updater

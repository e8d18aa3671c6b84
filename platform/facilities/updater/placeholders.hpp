#pragma once
// Fills the placeholders of a feed address with the running program's values.

#include <string>
#include <string_view>

#include "platform/facilities/updater/settings.hpp"

namespace qel::updater {

std::string substitute_placeholders(std::string_view address, std::string_view current_version, const Target& target);

}  // namespace qel::updater

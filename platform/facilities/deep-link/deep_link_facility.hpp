#pragma once
// The deep-link facility: reports the address the process was started with, for the
// address schemes that the configuration names under plugins."deep-link".schemes.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/app.hpp"

namespace qel {

Facility deep_link_facility();

// The start addresses of the configured schemes, in order; nullopt when the configuration
// names no scheme.
std::optional<std::vector<std::string>> deep_link_start_addresses(const App& app);

}  // namespace qel

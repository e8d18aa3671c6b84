#pragma once
// Linux install: the verified executable replaces the running one, which then starts anew.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.hpp"

namespace qel::updater {

// An executable for this system: "invalid updater binary format" for anything else.
Status check_executable(std::span<const std::uint8_t> package);

// Writes the package next to the executable and renames it over it in one step.
Status replace_executable(const std::filesystem::path& executable, std::span<const std::uint8_t> package);

// Starts the executable detached with these arguments (program name first).
Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace qel::updater

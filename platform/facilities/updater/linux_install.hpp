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

// Whether a package of `bytes` can be written next to the executable: the folder takes a new
// file and has the room. Fails with "failed to create a file in …" or "not enough room in …".
Status check_room_beside(const std::filesystem::path& executable, std::size_t bytes);

// Writes the package next to the executable and renames it over it in one step.
Status replace_executable(const std::filesystem::path& executable, std::span<const std::uint8_t> package);

// Starts the executable detached with these arguments (program name first).
Status relaunch(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace qel::updater

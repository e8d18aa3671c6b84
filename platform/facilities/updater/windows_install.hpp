#pragma once
// The Windows hand-over: write the package into a new temporary folder and start its installer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/core/result.hpp"
#include "platform/facilities/updater/updater.hpp"
#include "platform/facilities/updater/windows_handover.hpp"

namespace qel::updater {

// Recognises the package, writes it below temp_dir and returns what to start.
Result<InstallerLaunch> prepare_installer(const UpdateRecord& record, std::span<const std::uint8_t> package,
                                          const std::filesystem::path& temp_dir,
                                          const std::optional<std::string>& system_root);

#ifdef _WIN32
// Starts the program through the Windows shell; an error when it did not start.
Status start_installer(const InstallerLaunch& launch);
#endif

}  // namespace qel::updater

#pragma once
// The Windows installer hand-over as pure steps: package recognition, the temporary folder
// and file names, and the program and parameters to start.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.hpp"

namespace qel::updater {

enum class PackageKind { zip, exe, msi };

Result<PackageKind> recognise_package(std::span<const std::uint8_t> bytes);

// "<package>-<version>-updater-<suffix>"
std::string updater_folder_name(std::string_view package_name, std::string_view version, std::string_view suffix);

// Six random characters from A–Z, a–z and 0–9.
std::string random_folder_suffix();

// Creates a new folder in temp_dir, drawing another suffix while the name is taken.
Result<std::filesystem::path> create_updater_folder(const std::filesystem::path& temp_dir,
                                                    std::string_view package_name, std::string_view version,
                                                    const std::function<std::string()>& draw_suffix);

// "<package>-<version>-installer.exe" or ".msi"
std::string installer_file_name(std::string_view package_name, std::string_view version, PackageKind kind);

// The first name whose extension is exactly "exe" or "msi", with its kind.
std::optional<std::pair<std::string, PackageKind>> find_installer_entry(const std::vector<std::string>& names);

// One start argument inside msiexec's LAUNCHAPPARGS property.
std::string escape_msi_argument(std::string_view argument);

// One item of a Windows command line, quoted when it holds a blank or a quote, or is empty.
std::string quote_command_line_item(std::string_view item);

struct InstallerLaunch {
  std::string program;
  std::vector<std::string> parameters;  // the items as the installer reads them
  std::string command_line;             // the items joined by blanks, each quoted where needed
};

// start_args: the process's arguments without the program path.
InstallerLaunch executable_installer_launch(const std::filesystem::path& installer,
                                            const std::vector<std::string>& start_args,
                                            const std::vector<std::string>& extra_args);
InstallerLaunch msi_installer_launch(const std::filesystem::path& package, const std::vector<std::string>& start_args,
                                     const std::vector<std::string>& extra_args,
                                     const std::optional<std::string>& system_root);

}  // namespace qel::updater

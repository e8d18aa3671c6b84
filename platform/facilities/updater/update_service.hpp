#pragma once
// The update service: one procedure that checks, downloads, verifies, stores and announces;
// the background task that runs it at start; the install command.
//
// An update, step by step, in this folder:
//  1. check: Updater::check (updater.hpp) asks the feed (placeholders.hpp fills its address,
//     release_record.hpp reads its record and picks this system's package) over the shell's
//     HTTP client (platform/facilities/network/http_client.hpp);
//  2. download: Updater::download fetches the package over the same client;
//  3. verify: Updater::verify checks its minisign signature against the configured key
//     (minisign.hpp); only a verified package is kept, as the PendingUpdate (pending_update.hpp);
//  4. install: ready_to_install refuses a package this system cannot take, install_update
//     hands it to install (updater.hpp; install.cpp uses linux_install.hpp, on Windows
//     windows_install.hpp);
//  5. relaunch: UpdateHost::restart (shell_update_host.cpp) starts the new program.
// The commands and the check at start that run these: update_commands.hpp.

#include <nlohmann/json.hpp>

#include <optional>
#include <stop_token>
#include <string>

#include "platform/core/result.hpp"
#include "platform/facilities/updater/update_host.hpp"

namespace qel {

// The new version, stored in PendingUpdate and announced with "update:ready", or none. The
// release that is pending already is announced without a new download.
// A stop request (the process ends) aborts the transfer under way; then nothing is stored
// or announced.
Result<std::optional<std::string>> check_for_updates(UpdateHost& app, std::stop_token stop = {});

// The command's reply: the version as a JSON string, or null.
Result<nlohmann::json> check_for_updates_command(UpdateHost& app, std::stop_token stop = {});

// Run once at start: a failure goes to every window as "update:error", unless it was stopped.
void run_update_task(UpdateHost& app, std::stop_token stop = {});

// Whether an update is pending that install_update can take, and whether the program's folder
// takes it now (it can be written, it has the room). A package that it cannot take is
// dropped, so that another attempt needs a new check; a folder that refuses keeps it pending.
Status ready_to_install(UpdateHost& app);

// Installs the pending update and has the program restarted; an error when it could not.
Status install_update(UpdateHost& app);

inline constexpr const char* kNoPendingUpdate = "No downloaded update is pending. Try checking for updates again.";

}  // namespace qel

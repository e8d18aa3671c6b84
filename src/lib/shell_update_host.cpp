/*
 * Connects the update service to the running application: it builds updaters from the stored
 * configuration, passes events on and restarts the program.
 */
#include "src/lib/shell_update_host.hpp"

#include "platform/facilities/updater/linux_install.hpp"

namespace qel {

// The pending record is held by reference and must outlive this host.
ShellUpdateHost::ShellUpdateHost(updater::UpdaterConfig config, PendingUpdate& pending, EmitToAll emit)
    : config_(std::move(config)), pending_(pending), emit_(std::move(emit)) {}

Result<updater::Updater> ShellUpdateHost::updater() { return updater::Updater::build(config_); }

PendingUpdate& ShellUpdateHost::pending_update() { return pending_; }

void ShellUpdateHost::emit_to_all(const std::string& event, const nlohmann::json& payload) { emit_(event, payload); }

Status ShellUpdateHost::restart() {
#ifdef _WIN32
  // Reaching this on Windows is itself the failure, so no relaunch is tried.
  return Error{"the installer did not end the program"};
#else
  const updater::InstallInfo& install = config_.install;
  // The hook is optional and runs before the relaunch, so it has already run if the relaunch
  // fails.
  if (install.before_exit) install.before_exit();
  return updater::relaunch(install.executable, install.start_args);
#endif
}

}  // namespace qel

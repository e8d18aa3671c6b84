/*
 * Adapts the running shell to the interface the update service works through. Each request for an
 * updater builds a new one from the kept configuration, and a restart is only queued, to run once
 * the application has been released.
 */
#include "platform/facilities/updater/shell_update_host.hpp"

#include <iostream>

#include "platform/facilities/updater/linux_install.hpp"

namespace qel {

ShellUpdateHost::ShellUpdateHost(updater::UpdaterConfig config, PendingUpdate& pending, EmitToAll emit,
                                 AfterEnd after_end)
    : config_(std::move(config)), pending_(pending), emit_(std::move(emit)), after_end_(std::move(after_end)) {}

Result<updater::Updater> ShellUpdateHost::updater() { return updater::Updater::build(config_); }

PendingUpdate& ShellUpdateHost::pending_update() { return pending_; }

void ShellUpdateHost::emit_to_all(const std::string& event, const nlohmann::json& payload) { emit_(event, payload); }

Status ShellUpdateHost::restart() {
#ifdef _WIN32
  return Error{"the installer did not end the program"};
#else
  if (!after_end_) return Error{"the program cannot be started again from here"};
  // The step holds its own copy of the install data, because this host may be gone when it runs.
  after_end_([install = config_.install] {
    if (auto started = updater::relaunch(install.executable, install.start_args); !started)
      std::cerr << "update: " << started.error() << "\n";
  });
  return ok_status();
#endif
}

}  // namespace qel

#include "src/lib/update_commands.hpp"

#include <optional>

#include "src/lib/build_settings.hpp"
#include "platform/core/process_arguments.hpp"
#include "platform/core/running_executable.hpp"
#include "platform/facilities/updater/updater_facility.hpp"
#include "src/lib/shell_update_host.hpp"
#include "src/lib/update_service.hpp"

namespace qel {
namespace {

std::optional<ShellUpdateHost> update_host(App& app) {
  auto* facility = app.state<updater::UpdaterFacility>();
  auto* pending = app.state<PendingUpdate>();
  if (!facility || !pending) return std::nullopt;
  return ShellUpdateHost(*facility, *pending, [&app](const std::string& event, const nlohmann::json& payload) {
    app.emit_all(event, payload);
  });
}

Status register_updater(App& app) {
  auto executable = running_executable();
  updater::InstallInfo install{{}, process_arguments(), executable ? executable.take() : std::filesystem::path{},
                               nullptr};
  auto facility = updater::UpdaterFacility::from_context(app.context(), std::move(install));
  if (!facility) return Error{facility.error()};
  if (auto* replace = build_settings().updater_settings) {
    auto settings = facility.value().settings();
    if (auto replaced = replace(settings); !replaced) return replaced;
    facility = updater::UpdaterFacility(std::move(settings), app.context().package.version, updater::running_target(),
                                        facility.value().install());
  }
  app.manage<updater::UpdaterFacility>(facility.take());
  return ok_status();
}

}  // namespace

Facility updater_facility() { return Facility{"updater", &register_updater, {}, {}}; }

void check_for_updates_call(App& app, CommandCall& call) {
  auto host = update_host(app);
  if (!host) return call.reply.error("the updater is not registered");
  auto result = check_for_updates_command(*host);
  if (!result) return call.reply.error(result.error());
  call.reply.json(result.take());
}

void install_update_call(App& app, CommandCall& call) {
  auto host = update_host(app);
  if (!host) return call.reply.error("the updater is not registered");
  // Returns only when installing failed: on success the process has ended.
  call.reply.error(install_update(*host).error());
}

void spawn_update_task(App& app) {
  // A build without a release key has updating switched off: the check on request says so,
  // but no window is told at every start.
  auto* facility = app.state<updater::UpdaterFacility>();
  if (!facility || facility->settings().pubkey.empty()) return;
  app.tasks().spawn([&app] {
    if (auto host = update_host(app)) run_update_task(*host);
  });
}

}  // namespace qel

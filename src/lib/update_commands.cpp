#include "src/lib/update_commands.hpp"

#include <iostream>
#include <optional>

#include "platform/facilities/process/process_facility.hpp"
#include "platform/facilities/updater/updater_config.hpp"
#include "src/lib/shell_update_host.hpp"
#include "src/lib/update_service.hpp"

namespace qel {
namespace {

std::optional<ShellUpdateHost> update_host(App& app) {
  auto* config = app.state<updater::UpdaterConfig>();
  auto* pending = app.state<PendingUpdate>();
  if (!config || !pending) return std::nullopt;
  return ShellUpdateHost(
      *config, *pending, [&app](const std::string& event, const nlohmann::json& payload) { app.emit_all(event, payload); },
      [&app](std::function<void()> step) { app.after_end(std::move(step)); });
}

}  // namespace

void check_for_updates_call(App& app, CommandCall& call) {
  app.spawn_transfer_call(std::move(call), [&app](CommandCall& c, std::stop_token stop) {
    auto host = update_host(app);
    if (!host) return c.reply.error("the updater is not registered");
    auto result = check_for_updates_command(*host, std::move(stop));
    if (!result) return c.reply.error(result.error());
    c.reply.json(result.take());
  });
}

void install_update_call(App& app, CommandCall& call) {
  auto host = update_host(app);
  if (!host) return call.reply.error("the updater is not registered");
  if (auto ready = ready_to_install(*host); !ready) return call.reply.error(ready.error());
  // As for Quit, each window with unsaved changes asks first. The update is taken only once
  // every window has gone; while one stays open it stays pending for a later attempt.
  restart_after_closing(app, call, [&app] {
    auto host = update_host(app);
    if (!host) return;
    if (auto installed = install_update(*host); !installed) std::cerr << "update: " << installed.error() << "\n";
  });
}

void spawn_update_task(App& app) {
  // A build without a release key has updating switched off: the check on request says so,
  // but no window is told at every start.
  auto* config = app.state<updater::UpdaterConfig>();
  if (!config || config->settings.pubkey.empty()) return;
  app.transfers().spawn([&app](std::stop_token stop) {
    if (auto host = update_host(app)) run_update_task(*host, std::move(stop));
  });
}

}  // namespace qel

#include "platform/facilities/updater/update_commands.hpp"

#include <iostream>
#include <optional>

#include "platform/facilities/process/process_facility.hpp"
#include "platform/facilities/updater/shell_update_host.hpp"
#include "platform/facilities/updater/update_run.hpp"
#include "platform/facilities/updater/update_service.hpp"
#include "platform/facilities/updater/updater_config.hpp"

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

// Ends the run when the job does, also a job that never runs because the application ends:
// then those who joined it hear nothing.
struct RunEnd {
  UpdateRun& run;
  bool finished = false;
  ~RunEnd() {
    if (!finished) run.abandon();
  }
};

// Runs the update check on a transfer thread, or joins the one that runs.
void join_update_check(App& app, UpdateRun::Done done) {
  auto* run = app.state<UpdateRun>();
  if (!run) return done(Error{"the updater is not registered"}, false);
  if (!run->join(std::move(done))) return;
  app.transfers().spawn([&app, end = std::make_shared<RunEnd>(*run)](std::stop_token stop) {
    auto host = update_host(app);
    UpdateRun::Outcome outcome = host ? check_for_updates(*host, stop) : Error{"the updater is not registered"};
    end->finished = true;
    end->run.finish(outcome, stop.stop_requested());
  });
}

}  // namespace

void check_for_updates_call(App& app, CommandCall& call) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  join_update_check(app, [owned](const UpdateRun::Outcome& outcome, bool) {
    if (!outcome) return owned->reply.error(outcome.error());
    owned->reply.json(outcome.value() ? nlohmann::json(*outcome.value()) : nlohmann::json(nullptr));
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
    if (auto installed = install_update(*host); !installed) {
      // What the checks before could not foresee: every window has gone, so the program, as
      // it was, starts again.
      std::cerr << "update: " << installed.error() << "\n";
      if (auto restarted = host->restart(); !restarted) std::cerr << "update: " << restarted.error() << "\n";
    }
  });
}

void spawn_update_task(App& app) {
  // A build without a release key has updating switched off: the check on request says so,
  // but no window is told at every start.
  auto* config = app.state<updater::UpdaterConfig>();
  if (!config || config->settings.pubkey.empty()) return;
  join_update_check(app, [&app](const UpdateRun::Outcome& outcome, bool stopped) {
    if (!outcome && !stopped) app.emit_all("update:error", outcome.error());
  });
}

}  // namespace qel

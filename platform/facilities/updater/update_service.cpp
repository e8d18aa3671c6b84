#include "platform/facilities/updater/update_service.hpp"

namespace qel {

Result<std::optional<std::string>> check_for_updates(UpdateHost& app, std::stop_token stop) {
  auto updater = app.updater();
  if (!updater) return Error{updater.error()};
  auto found = updater.value().check(stop);
  if (!found) return Error{found.error()};
  if (!found.value()) return std::optional<std::string>{};

  updater::UpdateRecord record = std::move(*found.value());
  std::string version = record.version;
  // The release that is pending already is not downloaded again; an older one gives way
  // before the newer one is downloaded, so that one package is held at a time.
  if (app.pending_update().holds(record)) {
    app.emit_to_all("update:ready", version);
    return std::optional<std::string>(std::move(version));
  }
  app.pending_update().take();
  auto package = updater.value().download(record, stop);
  if (!package) return Error{package.error()};
  if (auto verified = updater.value().verify(record, package.value()); !verified) return Error{verified.error()};
  if (stop.stop_requested()) return Error{"the update check was stopped"};

  app.pending_update().store({std::move(record), package.take()});
  app.emit_to_all("update:ready", version);
  return std::optional<std::string>(std::move(version));
}

Result<nlohmann::json> check_for_updates_command(UpdateHost& app, std::stop_token stop) {
  auto outcome = check_for_updates(app, stop);
  if (!outcome) return Error{outcome.error()};
  return outcome.value() ? nlohmann::json(*outcome.value()) : nlohmann::json(nullptr);
}

void run_update_task(UpdateHost& app, std::stop_token stop) {
  auto outcome = check_for_updates(app, stop);
  if (!outcome && !stop.stop_requested()) app.emit_to_all("update:error", outcome.error());
}

Status ready_to_install(UpdateHost& app) {
  auto checked = app.pending_update().check(
      [](const PendingUpdate::Update& update) { return updater::check_installable(update.package); });
  if (!checked) return Error{kNoPendingUpdate};
  if (!*checked) return *checked;
  // The place it goes may be fixed meanwhile: the update stays pending when it fails.
  auto pending = app.pending_update().describe();
  if (!pending) return Error{kNoPendingUpdate};
  return updater::check_install_target(pending->first, pending->second);
}

Status install_update(UpdateHost& app) {
  std::optional<PendingUpdate::Update> update = app.pending_update().take();
  if (!update) return Error{kNoPendingUpdate};
  {
    auto installed = updater::install(update->record, update->package);
    update.reset();
    if (!installed) return installed;
  }
  return app.restart();
}

}  // namespace qel

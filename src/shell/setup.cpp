/*
 * Runs the set-up steps in a fixed order: facilities, records, start-up document, update task,
 * menu bar. The first facility that fails ends set-up before any record exists.
 */
#include "src/shell/setup.hpp"

#include "platform/facilities/deep-link/deep_link_facility.hpp"
#include "platform/facilities/updater/update_commands.hpp"
#include "src/commands/window_label.hpp"
#include "src/shell/menu_bar.hpp"
#include "src/shell/records.hpp"
#include "src/shell/startup_document.hpp"

namespace qel {
namespace {

void queue_startup_document(App& app) {
  auto addresses = deep_link_start_addresses(app);
  if (!addresses) return;
  // The document is filed under the label "main". The record is used without a null check, so
  // create_records must have run before.
  if (auto document = startup_document(*addresses)) app.state<PendingFiles>()->put("main", std::move(*document));
}

}  // namespace

Status run_setup(App& app, SetupParts parts) {
  for (Facility& facility : parts.facilities)
    if (auto added = app.add_facility(std::move(facility)); !added) return added;
  create_records(app);
  app.manage<WindowLabelCounter>();
  queue_startup_document(app);
  if (parts.spawn_update_task) parts.spawn_update_task(app);
  return build_menu(app);
}

SetupHook setup_app(std::vector<Facility> facilities) {
  return [facilities = std::move(facilities)](App& app) {
    // The hook's closure is const, so the facilities are copied for the call, not moved out.
    return run_setup(app, SetupParts{facilities, &spawn_update_task});
  };
}

}  // namespace qel

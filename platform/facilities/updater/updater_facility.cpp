/*
 * Reads the updater's configuration when the facility is registered and hands it to the
 * application as a managed record. The optional hook changes the settings in between, and an error
 * from the reading or the hook ends the registration before anything is kept.
 */
#include "platform/facilities/updater/updater_facility.hpp"

#include "platform/core/process_arguments.hpp"
#include "platform/core/running_executable.hpp"
#include "platform/facilities/updater/updater_config.hpp"

namespace qel {
namespace {

Status register_updater(App& app, const ReplaceUpdaterSettings& replace_settings) {
  auto executable = running_executable();
  // An unknown executable does not fail the registration: its path stays empty, and Updater::build
  // refuses that later.
  updater::InstallInfo install{{}, process_arguments(), executable ? executable.take() : std::filesystem::path{},
                               nullptr};
  auto config = updater::read_updater_config(app.context(), std::move(install));
  if (!config) return Error{config.error()};
  if (replace_settings)
    if (auto replaced = replace_settings(config.value().settings); !replaced) return replaced;
  app.manage<updater::UpdaterConfig>(config.take());
  return ok_status();
}

}  // namespace

Facility updater_facility(ReplaceUpdaterSettings replace_settings) {
  return Facility{"updater",
                  [replace_settings = std::move(replace_settings)](App& app) {
                    return register_updater(app, replace_settings);
                  },
                  {},
                  {}};
}

}  // namespace qel

/*
 * Joins the configuration's updater section with the program's version, name and target; a missing
 * section is read as an empty object and is no error here.
 */
#include "platform/facilities/updater/updater_config.hpp"

namespace qel::updater {

Result<UpdaterConfig> read_updater_config(const AppContext& context, InstallInfo install) {
  const auto& facilities = context.config.facility_settings;
  auto settings =
      parse_updater_settings(facilities.contains("updater") ? facilities["updater"] : nlohmann::json::object());
  if (!settings) return Error{settings.error()};
  // A name set by the caller takes precedence over the package's own.
  if (install.package_name.empty()) install.package_name = context.package.name;
  return UpdaterConfig{settings.take(), context.package.version, running_target(), std::move(install)};
}

}  // namespace qel::updater

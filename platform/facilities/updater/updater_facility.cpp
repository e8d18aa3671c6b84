#include "platform/facilities/updater/updater_facility.hpp"

#include <system_error>

namespace qel::updater {

UpdaterFacility::UpdaterFacility(UpdaterSettings settings, SemVer current_version, Target target, InstallInfo install)
    : settings_(std::move(settings)),
      current_version_(std::move(current_version)),
      target_(std::move(target)),
      install_(std::move(install)) {}

Result<UpdaterFacility> UpdaterFacility::from_context(const AppContext& context, InstallInfo install) {
  const auto& facilities = context.config.facility_settings;
  auto settings =
      parse_updater_settings(facilities.contains("updater") ? facilities["updater"] : nlohmann::json::object());
  if (!settings) return Error{settings.error()};
  if (install.package_name.empty()) install.package_name = context.package.name;
  return UpdaterFacility(settings.take(), context.package.version, running_target(), std::move(install));
}

Result<Updater> UpdaterFacility::updater() const {
  return Updater::build(settings_, current_version_, target_, install_);
}

}  // namespace qel::updater

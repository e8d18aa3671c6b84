#pragma once
// The updater facility as the setup hook registers it: settings read once, a fresh updater
// for every check.

#include <filesystem>

#include "platform/core/app_config.hpp"
#include "platform/core/result.hpp"
#include "platform/facilities/updater/updater.hpp"

namespace qel::updater {

class UpdaterFacility {
 public:
  UpdaterFacility(UpdaterSettings settings, SemVer current_version, Target target, InstallInfo install);

  // From the compiled configuration's "plugins"."updater" section and the running program.
  static Result<UpdaterFacility> from_context(const AppContext& context, InstallInfo install);

  Result<Updater> updater() const;
  const UpdaterSettings& settings() const { return settings_; }
  const InstallInfo& install() const { return install_; }

 private:
  UpdaterSettings settings_;
  SemVer current_version_;
  Target target_;
  InstallInfo install_;
};

}  // namespace qel::updater

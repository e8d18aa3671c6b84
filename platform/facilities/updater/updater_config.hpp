#pragma once
// What every updater is built from, read once when the updater facility starts.

#include "platform/core/app_config.hpp"
#include "platform/core/result.hpp"
#include "platform/core/semver.hpp"
#include "platform/facilities/updater/settings.hpp"

namespace qel::updater {

struct UpdaterConfig {
  UpdaterSettings settings;
  SemVer current_version;
  Target target;
  InstallInfo install;
};

// From the compiled configuration's "plugins"."updater" section and the running program.
Result<UpdaterConfig> read_updater_config(const AppContext& context, InstallInfo install);

}  // namespace qel::updater

#pragma once
// The test build's updater: feed, key and certificates from the JSON file named by the
// argument --updater-settings=PATH, when it is given.

#include "platform/core/result.hpp"
#include "platform/facilities/updater/settings.hpp"

namespace qel {

Status updater_settings_from_arguments(updater::UpdaterSettings& settings);

}  // namespace qel

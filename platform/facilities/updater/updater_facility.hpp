#pragma once
// The updater facility: reads the updater's configuration once and keeps it as the managed
// record UpdaterConfig, from which each check builds an Updater (updater.hpp). How an update
// is taken, step by step: update_service.hpp.

#include <functional>

#include "platform/core/app.hpp"
#include "platform/facilities/updater/settings.hpp"

namespace qel {

// Changes the compiled settings before they are kept, e.g. the test build's local feed and
// throwaway key; an error ends the registration.
using ReplaceUpdaterSettings = std::function<Status(updater::UpdaterSettings&)>;

Facility updater_facility(ReplaceUpdaterSettings replace_settings = {});

}  // namespace qel

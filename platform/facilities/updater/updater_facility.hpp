#pragma once
// The updater facility: reads the updater's configuration once and keeps it as the managed
// record UpdaterConfig, from which each check builds an Updater (updater.hpp).
//
// How an update is taken, step by step (the shell's update service, src/shell/update_service.cpp,
// runs them in this order): Updater::check reads the release feed (release_record.hpp) and
// picks this system's package; Updater::download fetches it; Updater::verify checks its
// minisign signature against the configured key (minisign.hpp). Only a verified package is
// kept as the pending update, and install (updater.hpp) takes only that one.

#include <functional>

#include "platform/core/app.hpp"
#include "platform/facilities/updater/settings.hpp"

namespace qel {

// Changes the compiled settings before they are kept, e.g. the test build's local feed and
// throwaway key; an error ends the registration.
using ReplaceUpdaterSettings = std::function<Status(updater::UpdaterSettings&)>;

Facility updater_facility(ReplaceUpdaterSettings replace_settings = {});

}  // namespace qel

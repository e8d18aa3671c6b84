#pragma once
// What differs between the shipped program and its test build. Each executable links
// exactly one definition of build_settings().

#include <memory>

#include "platform/core/app.hpp"
#include "platform/core/app_config.hpp"
#include "platform/core/command.hpp"
#include "platform/core/result.hpp"
#include "platform/core/runtime.hpp"

namespace qel::updater {
struct UpdaterSettings;
}

namespace qel {

struct BuildSettings {
  // Opens the display and makes the runtime the windows live in (none without a display).
  // The test build's lets WebDriver drive the web views, reports page mounts and answers the
  // dialogs from a script (src/test_build/test_runtime_gtk.cpp).
  std::unique_ptr<Runtime> (*make_runtime)(const AppContext&) = nullptr;
  // Shell commands that only the test build has; consulted after the dispatcher.
  CommandDispatcher test_commands;
  // Changes the file-system facility before it is registered, e.g. so that a test can hold
  // its writes back.
  void (*adapt_fs_facility)(Facility&) = nullptr;
  // Replaces the compiled updater settings, e.g. with a local feed and a throwaway key.
  Status (*updater_settings)(updater::UpdaterSettings&) = nullptr;
};

const BuildSettings& build_settings();

}  // namespace qel

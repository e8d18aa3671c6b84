#pragma once
// What differs between the shipped program and its test build. Each executable links
// exactly one definition of build_settings().

#include <memory>

#include "platform/core/command.hpp"
#include "platform/core/result.hpp"

namespace qel::updater {
struct UpdaterSettings;
}

namespace qel::gtk {
class DialogPresenter;
}

namespace qel {

struct BuildSettings {
  bool allow_automation = false;  // WebDriver may drive the web views
  bool mount_probe = false;       // QEL_REPORT_PAGE_MOUNT=1 reports page mounts on stdout
  // Makes the dialogs' presenter once the display is open; none, or none made: the native
  // dialogs. The test build's answers them from a script (src/settings/scripted_dialogs_gtk.hpp).
  std::unique_ptr<gtk::DialogPresenter> (*dialogs)() = nullptr;
  // Shell commands that only the test build has; consulted after the dispatcher.
  CommandDispatcher test_commands;
  // Replaces the compiled updater settings, e.g. with a local feed and a throwaway key.
  Status (*updater_settings)(updater::UpdaterSettings&) = nullptr;
};

const BuildSettings& build_settings();

}  // namespace qel

#pragma once
// What differs between the shipped program and its test build. Each executable links
// exactly one definition of build_settings().

#include "platform/core/command.hpp"
#include "platform/core/result.hpp"

namespace qel::updater {
struct UpdaterSettings;
}

namespace qel {

struct BuildSettings {
  bool allow_automation = false;  // WebDriver may drive the web views
  bool mount_probe = false;       // QEL_REPORT_PAGE_MOUNT=1 reports page mounts on stdout
  // Dialogs are answered from the script named by the argument --dialog-script=PATH, and
  // what each showed is recorded (platform/gtk/scripted_dialogs_gtk.hpp).
  bool scripted_dialogs = false;
  // Shell commands that only the test build has; consulted after the dispatcher.
  CommandDispatcher test_commands;
  // Replaces the compiled updater settings, e.g. with a local feed and a throwaway key.
  Status (*updater_settings)(updater::UpdaterSettings&) = nullptr;
};

const BuildSettings& build_settings();

}  // namespace qel

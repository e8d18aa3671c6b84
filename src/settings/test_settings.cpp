// Settings of the test build: the same program, open to WebDriver automation, able to
// report when its page has mounted, with its dialogs answered from a script and a few
// commands for driving it.
#include "platform/core/build_settings.hpp"
#include "src/settings/test_commands.hpp"

namespace qel {

const BuildSettings& build_settings() {
  static const BuildSettings settings{.allow_automation = true,
                                      .mount_probe = true,
                                      .scripted_dialogs = true,
                                      .test_commands = &dispatch_test_command};
  return settings;
}

}  // namespace qel

// Settings of the test build: the same program, open to WebDriver automation, able to
// report when its page has mounted, with its dialogs answered from a script and a few
// commands for driving it, file writes it can hold back, and its updater pointed at a feed of
// the test's choosing.
#include "src/shell/build_settings.hpp"
#include "src/test_build/test_commands.hpp"
#include "src/test_build/test_runtime_gtk.hpp"
#include "src/test_build/test_updater_settings.hpp"
#include "src/test_build/test_write_hold.hpp"

namespace qel {

const BuildSettings& build_settings() {
  static const BuildSettings settings{.make_runtime = &test_runtime,
                                      .test_commands = &dispatch_test_command,
                                      .adapt_fs_facility = &hold_fs_writes,
                                      .updater_settings = &updater_settings_from_arguments};
  return settings;
}

}  // namespace qel

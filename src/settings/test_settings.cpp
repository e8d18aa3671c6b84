// Settings of the test build: the same program, open to WebDriver automation and able to
// report when its page has mounted.
#include "platform/core/build_settings.hpp"

namespace qel {

const BuildSettings& build_settings() {
  static const BuildSettings settings{.allow_automation = true, .mount_probe = true};
  return settings;
}

}  // namespace qel

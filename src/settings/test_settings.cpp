// Settings of the test build: the same program, open to WebDriver automation.
#include "platform/core/build_settings.hpp"

namespace qel {

const BuildSettings& build_settings() {
  static const BuildSettings settings{.allow_automation = true};
  return settings;
}

}  // namespace qel

/*
 * Hands out one default-initialised settings object, created on the first call.
 */
#include "src/lib/build_settings.hpp"

namespace qel {

const BuildSettings& build_settings() {
  static const BuildSettings settings{};
  return settings;
}

}  // namespace qel

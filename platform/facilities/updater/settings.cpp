#include "platform/facilities/updater/settings.hpp"

namespace qel::updater {

Result<UpdaterSettings> parse_updater_settings(const nlohmann::json& section) {
  UpdaterSettings settings;
  if (!section.is_object()) return Error{"the updater configuration is not an object"};
  try {
    settings.endpoints = section.value("endpoints", std::vector<std::string>{});
    settings.pubkey = section.value("pubkey", std::string{});
  } catch (const nlohmann::json::exception& e) {
    return Error{std::string("invalid updater configuration: ") + e.what()};
  }
  return settings;
}

Target running_target() {
#if defined(_WIN32)
  return Target{"windows", "x86_64", "msi"};
#else
  // The Linux build ships as one executable that an update replaces in place.
  return Target{"linux", "x86_64", "appimage"};
#endif
}

}  // namespace qel::updater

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

namespace {

// The processor the running program was built for, as the release feed names it: a package
// must run where this build runs.
constexpr const char* build_architecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return "i686";
#elif defined(__arm__) || defined(_M_ARM)
  return "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

}  // namespace

Target running_target() {
#if defined(_WIN32)
  return Target{"windows", build_architecture(), "msi"};
#else
  // The Linux build ships as one executable that an update replaces in place.
  return Target{"linux", build_architecture(), "appimage"};
#endif
}

}  // namespace qel::updater

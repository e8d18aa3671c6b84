#pragma once
// The updater: asks the release feed for a newer version, downloads its package and verifies
// the package's signature, each a step of its own.

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/core/result.hpp"
#include "platform/facilities/updater/updater_config.hpp"

namespace qel::updater {

// A release newer than the running program.
struct UpdateRecord {
  std::string version;  // as printed: major.minor.patch[-pre][+build]
  std::string current_version;
  std::string download_url;
  std::string signature;  // Base64 of a minisign signature file
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  UpdaterSettings settings;
  InstallInfo install;
};

class Updater {
 public:
  // Refuses a configuration without a secure feed, a key or a place to install to.
  static Result<Updater> build(UpdaterConfig config);

  // No value: the feed has no newer version. A stop request aborts the request under way.
  Result<std::optional<UpdateRecord>> check(std::stop_token stop = {}) const;
  // The whole package as the server sent it, not yet verified.
  Result<std::vector<std::uint8_t>> download(const UpdateRecord& record, std::stop_token stop = {}) const;
  // Whether the package is the one the release feed signed: its minisign signature, checked
  // against the configured public key (minisign.hpp). A package that fails is never kept.
  Status verify(const UpdateRecord& record, std::span<const std::uint8_t> package) const;

 private:
  explicit Updater(UpdaterConfig config) : config_(std::move(config)) {}

  UpdaterConfig config_;
};

// Hands the verified package to the system's installer. On Windows it ends the process
// when the installer has started; on Linux it replaces the executable and returns, and
// the caller restarts the program.
Status install(const UpdateRecord& record, std::span<const std::uint8_t> package);

// Whether install would take the package at all ("invalid updater binary format" if not),
// so that it can be refused before anything else is given up for it.
Status check_installable(std::span<const std::uint8_t> package);

// Whether the system takes the install now: where the package goes can be written and has the
// room for it. Checked before anything is given up for the install, and may pass later.
Status check_install_target(const UpdateRecord& record, std::size_t package_bytes);

}  // namespace qel::updater

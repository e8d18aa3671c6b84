#pragma once
// How an updater is built: the feed addresses and key from the compiled configuration,
// the transport limits, and the system it runs on.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.hpp"

namespace qel::updater {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of a minisign public key file

  std::filesystem::path ca_file;  // certificates to trust instead of the system store; empty: the system store
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
  std::chrono::milliseconds stall_timeout{std::chrono::seconds(60)};  // no byte for this long aborts a transfer
  std::size_t max_feed_bytes = std::size_t{1} << 20;
  std::size_t max_package_bytes = std::size_t{512} << 20;
  // Each transfer ends within its time, and below `min_rate` bytes a second for all of
  // `min_rate_window` it is given up.
  std::chrono::milliseconds feed_time_limit{std::chrono::seconds(30)};
  std::chrono::milliseconds package_time_limit{std::chrono::minutes(30)};
  std::size_t min_rate = 1024;
  std::chrono::seconds min_rate_window{30};
};

// Reads the "plugins"."updater" section of the application configuration.
Result<UpdaterSettings> parse_updater_settings(const nlohmann::json& section);

struct Target {
  std::string os;
  std::string arch;
  std::optional<std::string> installer_kind;  // none when the kind is unknown
};

// The system this build runs on and the installer kind it declares.
Target running_target();

// What the install step needs of the running program.
struct InstallInfo {
  std::string package_name;             // names the temporary files of the hand-over
  std::vector<std::string> start_args;  // as the process was started, program first
  std::filesystem::path executable;     // the running executable
  std::function<void()> before_exit;    // the platform's clean-up before the process hands over
};

}  // namespace qel::updater

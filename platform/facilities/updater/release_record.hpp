#pragma once
// The release feed's record and the lookup of the package entry for this system.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.hpp"
#include "platform/core/semver.hpp"
#include "platform/facilities/updater/settings.hpp"

namespace qel::updater {

struct PackageEntry {
  std::string url;
  std::string signature;
};

struct ReleaseRecord {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::optional<PackageEntry> top_level;  // "url" and "signature" beside "platforms"
  nlohmann::json platforms = nlohmann::json::object();
};

Result<ReleaseRecord> decode_release_record(const nlohmann::json& json);

// The "platforms" keys tried for a target, in order.
std::vector<std::string> platform_keys(const Target& target);

Result<PackageEntry> select_package(const ReleaseRecord& record, const Target& target);

}  // namespace qel::updater

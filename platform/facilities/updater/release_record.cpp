/*
 * Reads a release description from JSON and picks the package that suits a target. Decoding stops
 * at the first malformed field, but an incomplete package entry counts as absent, so a lack of
 * packages shows up only when one is selected.
 */
#include "platform/facilities/updater/release_record.hpp"

namespace qel::updater {
namespace {

using nlohmann::json;

// Keeps three cases apart: missing or null gives an empty optional, a string gives its text, and
// another type is an error.
Result<std::optional<std::string>> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return Error{std::string("invalid type for `") + key + "`, expected a string"};
  return std::optional<std::string>(it->get<std::string>());
}

// Needs both `url` and `signature` as strings; otherwise there is no entry, and the caller tries
// elsewhere.
std::optional<PackageEntry> entry_of(const json& object) {
  if (!object.is_object()) return std::nullopt;
  auto url = object.find("url"), signature = object.find("signature");
  if (url == object.end() || signature == object.end() || !url->is_string() || !signature->is_string())
    return std::nullopt;
  return PackageEntry{url->get<std::string>(), signature->get<std::string>()};
}

}  // namespace

Result<ReleaseRecord> decode_release_record(const json& root) {
  if (!root.is_object()) return Error{"invalid type for the release record, expected an object"};
  ReleaseRecord record;
  auto version_text = optional_text(root, "version");
  if (!version_text) return Error{version_text.error()};
  // A null version ends up here too, as optional_text treats it like a missing one.
  if (!version_text.value()) return Error{"missing field `version`"};
  auto version = parse_semver(*version_text.value());
  if (!version) return Error{"invalid semantic version `" + *version_text.value() + "`"};
  record.version = *version;

  auto notes = optional_text(root, "notes");
  if (!notes) return Error{notes.error()};
  record.notes = notes.value();
  auto pub_date = optional_text(root, "pub_date");
  if (!pub_date) return Error{pub_date.error()};
  record.pub_date = pub_date.value();

  record.top_level = entry_of(root);
  if (auto platforms = root.find("platforms"); platforms != root.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return Error{"invalid type for `platforms`, expected an object"};
    record.platforms = *platforms;
  }
  return record;
}

// Most specific key first: linux, x86_64 and deb give "linux-x86_64-deb", then "linux-x86_64".
// Without an installer kind only the second remains.
std::vector<std::string> platform_keys(const Target& target) {
  const std::string base = target.os + "-" + target.arch;
  if (target.installer_kind) return {base + "-" + *target.installer_kind, base};
  return {base};
}

Result<PackageEntry> select_package(const ReleaseRecord& record, const Target& target) {
  // A top-level package wins over `platforms` and applies to whatever target is asked for.
  if (record.top_level) return *record.top_level;
  const auto keys = platform_keys(target);
  for (const std::string& key : keys) {
    // A key that is present but holds an incomplete entry does not end the search; the next key is
    // tried.
    if (auto it = record.platforms.find(key); it != record.platforms.end())
      if (auto entry = entry_of(*it)) return *entry;
  }
  std::string listed;
  // Quotes the keys in the order tried, such as "linux-x86_64-deb", "linux-x86_64".
  for (const std::string& key : keys) listed += (listed.empty() ? "\"" : ", \"") + key + "\"";
  return Error{"None of the fallback platforms `[" + listed + "]` were found in the response `platforms` object"};
}

}  // namespace qel::updater

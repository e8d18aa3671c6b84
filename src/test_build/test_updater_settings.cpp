/*
 * Looks through the process arguments for a settings file, lets the updater's own parser read its
 * JSON, then lays the certificate file and the transfer limits over the result. The caller's
 * settings are replaced only once a whole file has been read without error.
 */
#include "src/test_build/test_updater_settings.hpp"

#include <chrono>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/core/process_arguments.hpp"

namespace qel {
namespace {

constexpr std::string_view kArgument = "--updater-settings=";

// Shorter transfer limits, so that a test sees a slow feed given up within seconds:
// "feed_seconds", "package_seconds", "min_rate" (bytes a second) and "min_rate_seconds".
Status read_limits(const nlohmann::json& section, updater::UpdaterSettings& settings) {
  // Gives nothing both for an absent key and for a bad value; the loop below tells the two apart.
  const auto number = [&](const char* key) -> std::optional<double> {
    if (!section.contains(key)) return std::nullopt;
    if (!section[key].is_number() || section[key].get<double>() < 0) return std::nullopt;
    return section[key].get<double>();
  };
  // Checked before any limit is set, so a bad value leaves them all as they were, and an empty
  // result further down can only mean an absent key.
  for (const char* key : {"feed_seconds", "package_seconds", "min_rate", "min_rate_seconds"})
    if (section.contains(key) && !number(key)) return Error{std::string("the updater settings' ") + key + " is not a number of zero or more"};
  // Keeps fractions down to a millisecond: 0.25 becomes 250 ms.
  const auto millis = [](double seconds) { return std::chrono::milliseconds(static_cast<long long>(seconds * 1000)); };
  if (auto v = number("feed_seconds")) settings.feed_time_limit = millis(*v);
  if (auto v = number("package_seconds")) settings.package_time_limit = millis(*v);
  if (auto v = number("min_rate")) settings.min_rate = static_cast<std::size_t>(*v);
  // Whole seconds only: 1.5 becomes 1.
  if (auto v = number("min_rate_seconds")) settings.min_rate_window = std::chrono::seconds(static_cast<long long>(*v));
  return ok_status();
}

Result<updater::UpdaterSettings> read_settings(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Error{"cannot read the updater settings " + path};
  // With false as the last argument, bad JSON gives a discarded value instead of an exception.
  const auto section = nlohmann::json::parse(in, nullptr, false);
  if (section.is_discarded()) return Error{"the updater settings " + path + " are not JSON"};
  auto settings = updater::parse_updater_settings(section);
  if (!settings) return settings;
  if (section.contains("ca_file")) {
    if (!section["ca_file"].is_string()) return Error{"the updater settings' ca_file is not a string"};
    settings.value().ca_file = section["ca_file"].get<std::string>();
  }
  if (auto limits = read_limits(section, settings.value()); !limits) return Error{limits.error()};
  return settings;
}

}  // namespace

Status updater_settings_from_arguments(updater::UpdaterSettings& settings) {
  for (const auto& arg : process_arguments()) {
    if (!arg.starts_with(kArgument)) continue;
    auto read = read_settings(arg.substr(kArgument.size()));
    if (!read) return Error{read.error()};
    // Replaces the settings whole, so with several such arguments the last one wins; with none
    // they stay untouched.
    settings = read.take();
  }
  return ok_status();
}

}  // namespace qel

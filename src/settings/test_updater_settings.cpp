/*
 * Looks through the process arguments for those that name a JSON file and puts the settings read
 * from it in place of the caller's. A read that fails ends the search with an error.
 */
#include "src/settings/test_updater_settings.hpp"

#include <fstream>
#include <string_view>

#include "platform/core/process_arguments.hpp"

namespace qel {
namespace {

constexpr std::string_view kArgument = "--updater-settings=";

Result<updater::UpdaterSettings> read_settings(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Error{"cannot read the updater settings " + path};
  // With exceptions switched off, malformed text gives a discarded value, which the next line
  // turns into an error.
  const auto section = nlohmann::json::parse(in, nullptr, false);
  if (section.is_discarded()) return Error{"the updater settings " + path + " are not JSON"};
  auto settings = updater::parse_updater_settings(section);
  if (!settings) return settings;
  // The optional ca_file is laid over what the parser returned.
  if (section.contains("ca_file")) {
    if (!section["ca_file"].is_string()) return Error{"the updater settings' ca_file is not a string"};
    settings.value().ca_file = section["ca_file"].get<std::string>();
  }
  return settings;
}

}  // namespace

Status updater_settings_from_arguments(updater::UpdaterSettings& settings) {
  for (const auto& arg : process_arguments()) {
    if (!arg.starts_with(kArgument)) continue;
    auto read = read_settings(arg.substr(kArgument.size()));
    if (!read) return Error{read.error()};
    // The loop goes on, so the last of several such arguments wins.
    settings = read.take();
  }
  return ok_status();
}

}  // namespace qel

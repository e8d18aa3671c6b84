/*
 * Picks from the process arguments the addresses whose scheme the configuration lists under the
 * facility's own name.
 */
#include "platform/facilities/deep-link/deep_link_facility.hpp"

#include "platform/core/normalize_address.hpp"
#include "platform/core/process_arguments.hpp"

namespace qel {

Facility deep_link_facility() { return Facility{"deep-link", nullptr, {}, {}}; }

std::optional<std::vector<std::string>> deep_link_start_addresses(const App& app) {
  const nlohmann::json& settings = app.context().config.facility_settings;
  if (!settings.contains("deep-link")) return std::nullopt;
  const nlohmann::json schemes = settings["deep-link"].value("schemes", nlohmann::json::array());
  // Without schemes the result is nullopt; an empty list means that schemes are configured but no
  // argument matched.
  if (!schemes.is_array() || schemes.empty()) return std::nullopt;
  std::vector<std::string> addresses;
  std::vector<std::string> args = process_arguments();
  for (size_t i = 1; i < args.size(); ++i) {
    auto address = normalize_address(args[i]);
    if (!address) continue;
    std::string scheme = address->substr(0, address->find(':'));
    // The scheme is compared in its normalized form, but the argument is handed on as it was
    // given.
    for (const auto& s : schemes)
      if (s.is_string() && s.get<std::string>() == scheme) addresses.push_back(args[i]);
  }
  return addresses;
}

}  // namespace qel

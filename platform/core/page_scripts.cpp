/*
 * Assembles the page scripts, with the start-up script first so that the added ones run after it.
 */
#include "platform/core/page_scripts.hpp"

#include <nlohmann/json.hpp>

#include "embedded_scripts.hpp"
#include "platform/core/app_origin.hpp"

namespace qel {

std::string app_page_pattern() { return std::string(kAppOrigin) + "/*"; }

std::string window_bootstrap_script(std::string_view label) {
  // The embedded script must be an expression yielding a function; JSON quoting makes the label a
  // string literal, as in ("main").
  return std::string(embedded::window_bootstrap_js()) + "(" + nlohmann::json(label).dump() + ");";
}

std::vector<PageScript> window_page_scripts(std::string_view label, const std::vector<std::string>& added) {
  std::vector<PageScript> scripts{{window_bootstrap_script(label)}};
  for (const std::string& source : added) scripts.push_back({source});
  return scripts;
}

}  // namespace qel

/*
 * Fills an address's placeholders with the program's values, first in percent-encoded form, then
 * in plain braces. Names outside the table stay as they are.
 */
#include "platform/facilities/updater/placeholders.hpp"

#include <utility>

namespace qel::updater {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted value, so a value containing `from` cannot loop forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string substitute_placeholders(std::string_view address, std::string_view current_version, const Target& target) {
  const std::string kind = target.installer_kind.value_or("unknown");
  // These are views, so `kind` must stay alive through both passes.
  const std::pair<std::string_view, std::string_view> values[] = {
      {"current_version", current_version}, {"target", target.os}, {"arch", target.arch}, {"bundle_type", kind}};
  std::string result(address);
  for (const auto& [name, value] : values)
    replace_all(result, "%7B%7B" + std::string(name) + "%7D%7D", value);
  for (const auto& [name, value] : values)
    replace_all(result, "{{" + std::string(name) + "}}", value);
  return result;
}

}  // namespace qel::updater

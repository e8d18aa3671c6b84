#pragma once
// The configuration files under config/, compiled into the program as text.

#include <span>
#include <string_view>

namespace qel {

struct CompiledFile {
  std::string_view name;  // path below config/, e.g. "capabilities/main.json"
  std::string_view text;
};

std::string_view compiled_app_json();
// The menu bar's items, ids and keys, which the page reads too.
std::string_view compiled_menu_json();
std::span<const CompiledFile> compiled_capability_files();

}  // namespace qel

/*
 * Converts window states to and from JSON text and moves that text between memory and disk.
 * Loading does not fail outright: it returns the states it could read together with a flag that
 * says whether everything was understood. The caller uses that flag to make a backup before the
 * first save, since a save replaces the whole file, including entries that were left out.
 */
#include "platform/facilities/window-state/window_state_file.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/core/atomic_file_write.hpp"

namespace qel {
namespace {

using nlohmann::json;

// Accepts an entry only when all eight fields are present with the right type; further keys are
// ignored. A half-filled state is dropped, not completed with defaults.
std::optional<WindowState> read_state(const json& j) {
  if (!j.is_object()) return std::nullopt;
  WindowState s;
  auto number = [&](const char* key, std::int32_t& out) {
    auto it = j.find(key);
    // Whole numbers only: 800 passes, 800.0 does not.
    if (it == j.end() || !it->is_number_integer()) return false;
    // Read as 64 bits first so that the range can be tested: 3000000000 is refused instead of
    // wrapping to a negative number.
    auto v = it->get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  };
  auto flag = [&](const char* key, bool& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  // Positions may be negative, but a width or height of zero or less refuses the entry.
  if (number("x", s.x) && number("y", s.y) && number("width", s.width) && number("height", s.height) &&
      flag("maximized", s.maximized) && flag("visible", s.visible) && flag("decorated", s.decorated) &&
      flag("fullscreen", s.fullscreen) && s.width > 0 && s.height > 0)
    return s;
  return std::nullopt;
}

// An empty file gives an empty string, while nullopt means that the file could not be read or is
// not a regular file.
std::optional<std::string> read_whole(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

std::filesystem::path window_state_file_path(const std::filesystem::path& config_dir, std::string_view identifier) {
  return config_dir / std::string(identifier) / kWindowStateFileName;
}

LoadedWindowStates parse_window_states(std::string_view text) {
  LoadedWindowStates loaded;
  // With exceptions turned off, broken text gives a discarded value. That is no object either, so
  // the next test catches it along with valid JSON of another shape.
  json root = json::parse(text, nullptr, false);
  if (!root.is_object()) {
    loaded.understood = false;
    return loaded;
  }
  for (const auto& [label, value] : root.items()) {
    if (auto state = read_state(value)) loaded.states.emplace(label, *state);
    else loaded.understood = false;
  }
  return loaded;
}

std::string serialize_window_states(const WindowStates& states) {
  // Starting from an object makes an empty map come out as "{}", which reads back as understood; a
  // plain json value would give "null".
  json root = json::object();
  for (const auto& [label, s] : states)
    root[label] = {{"x", s.x},
                   {"y", s.y},
                   {"width", s.width},
                   {"height", s.height},
                   {"maximized", s.maximized},
                   {"visible", s.visible},
                   {"decorated", s.decorated},
                   {"fullscreen", s.fullscreen}};
  // Invalid UTF-8 in a label is replaced, where the default handler would throw.
  return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

LoadedWindowStates load_window_states(const std::filesystem::path& file) {
  std::error_code ec;
  // Only a definite absence counts as a fresh start; when the check itself fails, the read below
  // decides.
  if (!std::filesystem::exists(file, ec) && !ec) return {};
  auto text = read_whole(file);
  if (!text) return {{}, false};
  return parse_window_states(*text);
}

std::filesystem::path window_state_backup_path(const std::filesystem::path& file) {
  return file.parent_path() / (file.filename().string() + ".backup");
}

// Copies the raw text without parsing it, so unreadable content survives unchanged.
Status keep_window_state_backup(const std::filesystem::path& file) {
  auto text = read_whole(file);
  if (!text) return Error{"cannot read " + file.string()};
  return write_file_atomically(window_state_backup_path(file), *text);
}

Status save_window_states(const std::filesystem::path& file, const WindowStates& states) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Error{"cannot create " + file.parent_path().string() + ": " + ec.message()};
  return write_file_atomically(file, serialize_window_states(states));
}

}  // namespace qel

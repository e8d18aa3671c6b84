#pragma once
// The window-state facility's store: per window label its size, position, maximized,
// visible, decorations and full-screen state, kept as JSON in ".window-state.json" under the
// per-user config folder of the application.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/result.hpp"

namespace qel {

inline constexpr char kWindowStateFileName[] = ".window-state.json";

// Size and position in logical pixels; for a maximized or full-screen window they are the
// ones it returns to.
struct WindowState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const WindowState&) const = default;
};

using WindowStates = std::map<std::string, WindowState>;

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::filesystem::path user_config_dir();
std::filesystem::path window_state_file_path(const std::filesystem::path& config_dir, std::string_view identifier);

// Entries that do not read as a window state are left out.
WindowStates parse_window_states(std::string_view json);
std::string serialize_window_states(const WindowStates& states);

// A missing or unreadable file gives no states.
WindowStates load_window_states(const std::filesystem::path& file);
// Creates the folder when needed and replaces the file atomically.
Status save_window_states(const std::filesystem::path& file, const WindowStates& states);

}  // namespace qel

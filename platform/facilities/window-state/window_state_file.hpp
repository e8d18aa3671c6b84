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

// Below the user's config folder (user_folders().config, platform/core/user_folders.hpp).
std::filesystem::path window_state_file_path(const std::filesystem::path& config_dir, std::string_view identifier);

struct LoadedWindowStates {
  WindowStates states;
  bool understood = true;  // false: the text, or one of its entries, does not read as window states
};

// Entries that do not read as a window state are left out.
LoadedWindowStates parse_window_states(std::string_view json);
std::string serialize_window_states(const WindowStates& states);

// A missing file gives no states and counts as understood; one that cannot be read does not.
LoadedWindowStates load_window_states(const std::filesystem::path& file);
// Where a file that was not understood is kept before it is written anew.
std::filesystem::path window_state_backup_path(const std::filesystem::path& file);
// Copies the file beside itself, replacing an earlier copy.
Status keep_window_state_backup(const std::filesystem::path& file);
// Creates the folder when needed and replaces the file atomically.
Status save_window_states(const std::filesystem::path& file, const WindowStates& states);

}  // namespace qel

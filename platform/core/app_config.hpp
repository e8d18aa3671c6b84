#pragma once
// The application's configuration and the context the platform builds the application from.

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <vector>

#include "platform/core/access_control.hpp"
#include "platform/core/asset_table.hpp"
#include "platform/core/semver.hpp"

namespace qel {

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  double min_width = 0;
  double min_height = 0;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool maximized = false;
  bool fullscreen = false;
  bool drag_drop_enabled = true;
};

struct PackageInfo {
  std::string name;
  std::string description;
  std::string short_name;
  std::string authors;
  SemVer version;
};

struct AppConfig {
  std::string identifier;
  std::string product_name;
  std::string version;  // as written; PackageInfo holds it parsed
  std::vector<WindowConfig> windows;
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> icons;
  nlohmann::json facility_settings;  // facility name → its settings (the "plugins" section)
};

struct WindowIcon {
  std::span<const unsigned char> rgba;
  int width = 0;
  int height = 0;
};

struct AppContext {
  AppConfig config;
  AssetTable assets;
  WindowIcon icon;
  PackageInfo package;
  nlohmann::json capabilities;  // grant sets by file name, as compiled in
  AccessControl access;         // the grants and scopes resolved from them
};

// Parses the compiled configuration. A value that does not parse is a fatal error.
AppConfig parse_app_config(std::string_view app_json);

// Builds the context from the compiled configuration and the page's asset table.
AppContext build_app_context(AssetTable assets);

// The 32 × 32 RGBA window icon compiled into the program.
WindowIcon default_window_icon();

}  // namespace qel

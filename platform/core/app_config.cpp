/*
 * Turns the JSON compiled into the program into the typed context the application starts from.
 * build_app_context reads the configuration first, takes the package details from the same JSON,
 * then parses the capability files and resolves them into access rules. Required keys are read
 * with at() and optional ones with value(); a JSON exception raised while the configuration itself
 * is read ends in fatal().
 */
#include "platform/core/app_config.hpp"

#include <regex>

#include "platform/core/compiled_config.hpp"
#include "platform/core/fatal.hpp"

namespace qel {
namespace {

using nlohmann::json;

// Only the label is required. value() falls back when a key is absent, not when it holds null or
// the wrong type: that throws, and parse_app_config reports it. A window giving just a label and
// "width": 1024 becomes 1024 by 600.
WindowConfig parse_window(const json& w) {
  WindowConfig c;
  c.label = w.at("label").get<std::string>();
  c.url = w.value("url", "index.html");
  c.title = w.value("title", "");
  c.width = w.value("width", c.width);
  c.height = w.value("height", c.height);
  c.min_width = w.value("minWidth", c.min_width);
  c.min_height = w.value("minHeight", c.min_height);
  c.resizable = w.value("resizable", c.resizable);
  c.decorations = w.value("decorations", c.decorations);
  c.visible = w.value("visible", c.visible);
  c.focus = w.value("focus", c.focus);
  c.maximized = w.value("maximized", c.maximized);
  c.fullscreen = w.value("fullscreen", c.fullscreen);
  c.drag_drop_enabled = w.value("dragDropEnabled", c.drag_drop_enabled);
  return c;
}

void require_url(const std::string& url) {
  static const std::regex form(R"(^[a-z][a-z0-9+.-]*://[^/\s:]+(:[0-9]{1,5})?(/\S*)?$)");
  if (!std::regex_match(url, form)) fatal("invalid development server address: " + url);
}

AppConfig parse_config_json(const json& root) {
  AppConfig config;
  config.identifier = root.at("identifier").get<std::string>();
  config.product_name = root.at("productName").get<std::string>();
  config.version = root.at("version").get<std::string>();
  for (const auto& w : root.at("windows")) config.windows.push_back(parse_window(w));
  const json& build = root.at("build");
  config.dev_url = build.at("devUrl").get<std::string>();
  require_url(config.dev_url);
  config.frontend_dist = build.at("frontendDist").get<std::string>();
  config.icons = root.at("bundle").at("icon").get<std::vector<std::string>>();
  config.facility_settings = root.value("plugins", json::object());
  return config;
}

PackageInfo parse_package(const json& root, const AppConfig& config) {
  const json& p = root.at("package");
  auto version = parse_semver(config.version);
  if (!version) fatal("invalid version in the application configuration: " + config.version);
  return PackageInfo{p.at("name").get<std::string>(), p.at("description").get<std::string>(),
                     p.at("shortName").get<std::string>(), p.value("authors", ""), *version};
}

json parse_capabilities() {
  json sets = json::object();
  for (const CompiledFile& file : compiled_capability_files()) {
    // With exceptions turned off, bad input gives a discarded value, so the message can name the
    // file.
    auto parsed = json::parse(file.text, nullptr, false);
    if (parsed.is_discarded()) fatal("invalid capability file: " + std::string(file.name));
    sets[std::string(file.name)] = std::move(parsed);
  }
  return sets;
}

}  // namespace

AppConfig parse_app_config(std::string_view app_json) {
  auto root = json::parse(app_json, nullptr, false);
  if (root.is_discarded()) fatal("the application configuration is not valid JSON");
  try {
    return parse_config_json(root);
  } catch (const json::exception& e) {
    fatal(std::string("invalid application configuration: ") + e.what());
  }
}

AppContext build_app_context(AssetTable assets) {
  auto root = json::parse(compiled_app_json(), nullptr, false);
  // Parses the same text again and reports invalid JSON, which is why root needs no check of its
  // own before parse_package reads it.
  AppConfig config = parse_app_config(compiled_app_json());
  PackageInfo package = parse_package(root, config);
  json capabilities = parse_capabilities();
  // Resolved before capabilities is moved into the context below.
  auto access = AccessControl::from_capabilities(capabilities);
  if (!access) fatal("invalid command grants: " + access.error());
  return AppContext{std::move(config), assets, default_window_icon(), std::move(package), std::move(capabilities),
                    access.take()};
}

}  // namespace qel

/*
 * Checks the application context, built here with no assets, against the configuration in the
 * source tree. The version is read straight from config/app.json and compared with the built
 * config, the QEL_VERSION macro, the package record and the window title, so none of them can
 * drift from the others unnoticed. A second test expects FatalError from texts the parser cannot
 * use.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/app_config.hpp"
#include "platform/core/fatal.hpp"

using namespace qel;

namespace {

// The version as config/app.json in the source tree gives it.
std::string configured_version() {
  // A missing file or version key makes the JSON library throw, which fails the calling test
  // instead of comparing an empty version.
  std::ifstream in(std::string(QEL_SOURCE_DIR) + "/config/app.json");
  return nlohmann::json::parse(in).at("version").get<std::string>();
}

}  // namespace

TEST(AppConfig, DefinesTheApplicationAndItsOneWindow) {
  const std::string version = configured_version();
  ASSERT_TRUE(parse_semver(version).has_value()) << version;
  AppContext context = build_app_context(AssetTable({}, {}));
  const AppConfig& c = context.config;
  EXPECT_EQ(c.identifier, "studio.qel.qel-studio");
  EXPECT_EQ(c.identifier.size(), 21u);
  EXPECT_EQ(c.product_name, "QELStudio");
  EXPECT_EQ(c.version, version);
  EXPECT_EQ(c.version, QEL_VERSION);
  EXPECT_EQ(context.package.version.to_string(), version);
  EXPECT_EQ(context.package.name, "QELStudio");
  EXPECT_EQ(context.package.description, "QEL Studio");
  EXPECT_EQ(context.package.short_name, "qel-studio");

  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "QEL Studio " + version);
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 800);
  EXPECT_EQ(w.min_height, 500);
  EXPECT_TRUE(w.resizable && w.decorations && w.visible && w.focus && w.drag_drop_enabled);
  EXPECT_FALSE(w.maximized || w.fullscreen);

  EXPECT_EQ(context.icon.width, 32);
  // 32 pixels wide at four bytes a pixel makes 128 bytes a row, so 4096 bytes also fix the height
  // at 32.
  EXPECT_EQ(context.icon.rgba.size(), 4096u);
  ASSERT_EQ(c.facility_settings.size(), 1u);
  EXPECT_EQ(c.facility_settings.begin().key(), "updater");
  auto updater = c.facility_settings.at("updater");
  EXPECT_EQ(updater.begin().key(), "endpoints");
  EXPECT_TRUE(updater.contains("pubkey"));
}

TEST(AppConfig, AValueThatDoesNotParseIsFatal) {
  std::string bad_url = R"({"identifier":"x","productName":"X","version":"1.0.0","windows":[],
    "build":{"devUrl":"not a url","frontendDist":"../build"},"bundle":{"icon":[]}})";
  EXPECT_THROW(parse_app_config(bad_url), FatalError);
  // An unfinished object fails as JSON; the next text is well-formed but lacks the other keys.
  EXPECT_THROW(parse_app_config("{"), FatalError);
  EXPECT_THROW(parse_app_config(R"({"identifier":"x"})"), FatalError);
}

/*
 * Checks how the updater gets its settings: from the compiled configuration, from a JSON section
 * parsed alone, and from the machine it runs on. Nothing here contacts a release server.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <set>

#include "platform/core/app_config.hpp"
#include "platform/core/asset_table.hpp"
#include "platform/facilities/updater/updater.hpp"

namespace {

using namespace qel;

TEST(UpdaterConfig, TakesTheFeedAndKeyFromTheCompiledConfiguration) {
  AppContext context = build_app_context(AssetTable({}, {}));
  // The package name is passed in empty and comes out as QELStudio, so it is filled in from the
  // context.
  auto config = updater::read_updater_config(context, {"", {"qel-studio"}, "/opt/qel/qel-studio", {}});
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config.value().settings.endpoints,
            std::vector<std::string>{"https://releases.qel.studio/public/releases/latest.json"});
  EXPECT_EQ(config.value().install.package_name, "QELStudio");
  EXPECT_TRUE(config.value().settings.ca_file.empty()) << "the shipped configuration trusts the system store";

  // This build was configured without a release key.
  if (config.value().settings.pubkey.empty()) {
    // An empty key makes build fail with a text for the user, not yield an updater that cannot
    // verify packages.
    auto updater = updater::Updater::build(config.value());
    ASSERT_FALSE(updater);
    EXPECT_EQ(updater.error(), "Updates are not available in this build.");
  }
}

TEST(UpdaterConfig, TheTargetNamesTheMachineThisBuildRunsOn) {
  utsname machine{};
  ASSERT_EQ(uname(&machine), 0);
  // Where the kernel's name for the processor is the feed's name too.
  const std::set<std::string> same_name{"x86_64", "aarch64", "riscv64"};
  // On other processors the two names may differ, so the whole test is skipped, the os check
  // included.
  if (!same_name.contains(machine.machine)) GTEST_SKIP() << machine.machine;
  EXPECT_EQ(updater::running_target().arch, machine.machine);
  EXPECT_EQ(updater::running_target().os, "linux");
}

TEST(UpdaterConfig, RefusesASectionOfTheWrongShape) {
  EXPECT_FALSE(updater::parse_updater_settings(nlohmann::json::array()));
  // A bare string is refused where a list is expected, while a missing list, below, reads as no
  // endpoints.
  auto wrong = updater::parse_updater_settings({{"endpoints", "https://one"}});
  ASSERT_FALSE(wrong);
  EXPECT_TRUE(wrong.error().starts_with("invalid updater configuration: ")) << wrong.error();
  auto empty = updater::parse_updater_settings(nlohmann::json::object());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value().endpoints.empty());
}

}  // namespace

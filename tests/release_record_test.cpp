// The update feed's release record and the package it offers this system.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/facilities/updater/release_record.hpp"

namespace {

using namespace qel::updater;
using nlohmann::json;

const Target kWindows{"windows", "x86_64", "msi"};
const Target kLinux{"linux", "x86_64", "appimage"};
// Without an installer kind there is no specific key to try, so the lookup has one key instead of
// two.
const Target kUnknownKind{"linux", "x86_64", std::nullopt};

TEST(ReleaseRecordPlatformLookup, TriesTheInstallerKindFirstThenTheBareSystem) {
  EXPECT_EQ(platform_keys(kWindows), (std::vector<std::string>{"windows-x86_64-msi", "windows-x86_64"}));
  EXPECT_EQ(platform_keys(kLinux), (std::vector<std::string>{"linux-x86_64-appimage", "linux-x86_64"}));
  EXPECT_EQ(platform_keys(kUnknownKind), (std::vector<std::string>{"linux-x86_64"}));

  auto entry = [](const char* url) { return json{{"url", url}, {"signature", "sig"}}; };
  // Each case is looked up for kWindows. In the third, the msi entry lacks a signature and is
  // passed over, so the bare windows-x86_64 entry serves. In the fourth, only another system's
  // entry exists and nothing serves.
  struct Case {
    json platforms;
    const char* expected_url;  // null: no entry serves
  } cases[] = {
      {{{"windows-x86_64-msi", entry("msi")}, {"windows-x86_64", entry("plain")}}, "msi"},
      {{{"windows-x86_64", entry("plain")}}, "plain"},
      {{{"windows-x86_64-msi", json{{"url", "no signature"}}}, {"windows-x86_64", entry("plain")}}, "plain"},
      {{{"linux-x86_64", entry("linux")}}, nullptr},
      {json::object(), nullptr},
  };
  for (const Case& c : cases) {
    // Decoding succeeds even when an entry has no signature; such an entry only matters once
    // select_package looks for one it can use.
    auto record = decode_release_record(json{{"version", "0.6.0"}, {"platforms", c.platforms}});
    ASSERT_TRUE(record) << record.error();
    auto package = select_package(record.value(), kWindows);
    if (c.expected_url) {
      ASSERT_TRUE(package) << package.error();
      EXPECT_EQ(package.value().url, c.expected_url);
    } else {
      ASSERT_FALSE(package);
      // The message lists the keys in the order they were tried, so it also pins the order of
      // platform_keys.
      EXPECT_EQ(package.error(),
                "None of the fallback platforms `[\"windows-x86_64-msi\", \"windows-x86_64\"]` were found in the "
                "response `platforms` object");
    }
  }
}

// The record also has an entry under the bare linux key, but with an address and no signature. The
// complete top-level pair is the one handed out.
TEST(ReleaseRecordPlatformLookup, TopLevelAddressAndSignatureServeEverySystem) {
  auto record = decode_release_record(
      json{{"version", "0.6.0"}, {"url", "top"}, {"signature", "s"}, {"platforms", {{"linux-x86_64", {{"url", "x"}}}}}});
  ASSERT_TRUE(record);
  auto package = select_package(record.value(), kLinux);
  ASSERT_TRUE(package);
  EXPECT_EQ(package.value().url, "top");
  EXPECT_EQ(package.value().signature, "s");
}

// Each record breaks one rule and keeps the other fields it has valid, so exactly one error text
// fits. The version must be a string and must not carry a leading "v".
TEST(ReleaseRecord, RefusesRecordsThatDoNotDecode) {
  struct Case {
    json record;
    const char* error;
  } cases[] = {
      {json::array(), "invalid type for the release record, expected an object"},
      {json{{"notes", "n"}}, "missing field `version`"},
      {json{{"version", 6}}, "invalid type for `version`, expected a string"},
      {json{{"version", "v0.6.0"}}, "invalid semantic version `v0.6.0`"},
      {json{{"version", "0.6.0"}, {"notes", 1}}, "invalid type for `notes`, expected a string"},
      {json{{"version", "0.6.0"}, {"platforms", "x"}}, "invalid type for `platforms`, expected an object"},
  };
  for (const Case& c : cases) {
    auto record = decode_release_record(c.record);
    // The dump names the failing record, as the loop gives no other hint which case it was.
    ASSERT_FALSE(record) << c.record.dump();
    EXPECT_EQ(record.error(), c.error);
  }
  auto full = decode_release_record(json{{"version", "0.6.0-rc.1+b7"}, {"notes", "n"}, {"pub_date", "2024-01-01T00:00:00Z"}});
  ASSERT_TRUE(full);
  // The pre-release part (rc.1) and the build part (b7) must both survive parsing and printing.
  EXPECT_EQ(full.value().version.to_string(), "0.6.0-rc.1+b7");
  EXPECT_EQ(full.value().notes, "n");
}

}  // namespace

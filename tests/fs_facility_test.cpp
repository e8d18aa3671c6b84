// The file-system facility's commands on a fake runtime.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/facilities/fs/fs_facility.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;
namespace fs = std::filesystem;

namespace {

// Only the file-system facility is named, because make_test_app adds the event and window
// facilities itself.
TestApp facilities_app() { return make_test_app({fs_facility()}, nullptr, {"main", "window-w1"}); }

}  // namespace

TEST(FsFacility, AWriteNeedsARawBodyAndAPercentEncodedPathHeader) {
  TestApp t = facilities_app();
  char tmpl[] = "/tmp/qel-write-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const std::string path = (dir / "ä b.qel").string();
  // Registered as picked, so the test does not depend on the granted folders taking in /tmp.
  t.app->state<PickedPaths>()->add(path);
  // The leading slash is cut by substr(1) and sent as %2F; "ä b.qel" becomes "%C3%A4%20b.qel", two
  // UTF-8 bytes and a space. The body's length of 8 keeps its NUL.
  EXPECT_EQ(describe(t.call_raw("plugin:fs|write_text_file", std::string("<a>\0</a>", 8),
                                {{"path", "%2F" + (dir.string().substr(1)) + "%2F%C3%A4%20b.qel"}})
                         ->wait()),
            "json:null");
  EXPECT_EQ(describe(t.call("plugin:fs|read_file", {{"path", path}})->wait()), "bytes:" + std::string("<a>\0</a>", 8));
  EXPECT_NE(describe(t.call("plugin:fs|write_text_file", {{"path", path}})->wait()).find("raw byte body"),
            std::string::npos);
  EXPECT_NE(describe(t.call_raw("plugin:fs|write_text_file", "x", {})->wait()).find("missing the request header"),
            std::string::npos);
  // z is no hexadecimal digit, so the header cannot be decoded.
  EXPECT_NE(describe(t.call_raw("plugin:fs|write_text_file", "x", {{"path", "%zz"}})->wait()).find("percent-encoded"),
            std::string::npos);
  fs::remove_all(dir);
}

TEST(FsFacility, APathHoldingNulIsRefusedWhereverItComes) {
  TestApp t = facilities_app();
  char tmpl[] = "/tmp/qel-nul-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  std::ofstream(dir / "a.txt") << "a";
  t.app->state<PickedPaths>()->add((dir / "a.txt").string());
  // Picked although it does not exist: cut at the NUL, the header's path would be this permitted
  // one, and the file would appear.
  t.app->state<PickedPaths>()->add((dir / "w10.txt").string());
  const std::string encoded = "%2F" + dir.string().substr(1) + "%2Fw10.txt";
  const std::string refused = "error:forbidden path: it holds a NUL byte";
  EXPECT_EQ(describe(t.call_raw("plugin:fs|write_text_file", "x", {{"path", encoded + "%00.qel"}})->wait()), refused);
  EXPECT_FALSE(fs::exists(dir / "w10.txt"));
  // The 21 counts the NUL and all that follows; a C string function would see only the permitted
  // a.txt.
  const std::string nul_path = (dir / "a.txt").string() + std::string("\0/../../../etc/passwd", 21);
  EXPECT_EQ(describe(t.call("plugin:fs|read_text_file", {{"path", nul_path}})->wait()), refused);
  // The same path without the NUL is read, so the NUL caused the refusal.
  EXPECT_EQ(describe(t.call("plugin:fs|read_text_file", {{"path", (dir / "a.txt").string()}})->wait()), "bytes:a");
  fs::remove_all(dir);
}

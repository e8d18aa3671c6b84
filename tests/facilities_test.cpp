// The dialog, file-system and opener facilities on a fake runtime.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/plugins/deep-link/deep_link_plugin.hpp"
#include "platform/plugins/dialog/dialog_plugin.hpp"
#include "platform/plugins/fs/fs_plugin.hpp"
#include "platform/plugins/opener/opener_plugin.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// One app carries all three plugins so that the dialog's picks reach the file-system scope, and
// the opener test can use the same setup.
TestApp facilities_app() {
  return make_test_app({fs_plugin(), dialog_plugin(), opener_plugin(true)}, nullptr, {"main", "window-w1"});
}

// The body is filled in as already decoded JSON, so only the reading of the arguments is under
// test and no dialog is shown.
Result<DialogRequest> request(DialogRequest::Kind kind, json args) {
  CommandCall call;
  call.command = "plugin:dialog|x";
  call.window = "main";
  call.body.json = std::move(args);
  return dialog_request(kind, call);
}

}  // namespace

TEST(DialogFacility, RequestsAsThePageDescribesThem) {
  using Kind = DialogRequest::Kind;
  // The two labels become the buttons in yes, no order. A question cannot be dismissed, so the
  // page gets a real choice, and without a kind its level stays none.
  auto ask = request(Kind::ask, {{"message", "m"}, {"title", "t"}, {"yesButtonLabel", "Save"}, {"noButtonLabel", "Don't Save"}});
  ASSERT_TRUE(ask) << ask.error();
  EXPECT_EQ(ask.value().buttons, (std::vector<std::string>{"Save", "Don't Save"}));
  EXPECT_FALSE(ask.value().dismissable);
  EXPECT_EQ(ask.value().level, DialogRequest::Level::none);
  EXPECT_EQ(ask.value().window, "main");
  EXPECT_EQ(request(Kind::ask, {{"message", "m"}}).value().buttons, (std::vector<std::string>{"Yes", "No"}));

  // Unlike a question, a message may be dismissed, and it has a single OK button when the page
  // names none.
  auto message = request(Kind::message, {{"message", "m"}, {"kind", "error"}});
  EXPECT_TRUE(message.value().dismissable);
  EXPECT_EQ(message.value().level, DialogRequest::Level::error);
  EXPECT_EQ(message.value().buttons, std::vector<std::string>{"OK"});

  auto open = request(Kind::open, {{"options",
                                    {{"title", "Open Diagram"},
                                     {"multiple", false},
                                     {"filters", {{{"name", "QEL Studio"}, {"extensions", {"qel"}}}}}}}});
  ASSERT_TRUE(open) << open.error();
  EXPECT_EQ(open.value().title, "Open Diagram");
  // This must stop the test on failure, because the next line indexes the first filter.
  ASSERT_EQ(open.value().filters.size(), 1u);
  EXPECT_EQ(open.value().filters[0].extensions, std::vector<std::string>{"qel"});
  EXPECT_TRUE(request(Kind::save, json::object()));  // every option may be left out

  // Wrong types are refused and not converted: the text "yes" is no boolean, and the number 1 is
  // neither a message nor an extension.
  for (const auto& [kind, args] : std::vector<std::pair<Kind, json>>{
           {Kind::ask, json::object()},
           {Kind::ask, {{"message", 1}}},
           {Kind::message, {{"message", "m"}, {"kind", "fatal"}}},
           {Kind::open, {{"options", {{"filters", {{{"name", "x"}}}}}}}},
           {Kind::open, {{"options", {{"filters", {{{"name", "x"}, {"extensions", {1}}}}}}}}},
           {Kind::open, {{"options", "x"}}},
           {Kind::open, {{"options", {{"multiple", "yes"}}}}},
           {Kind::open, {{"options", {{"directory", true}}}}},
       })
    EXPECT_FALSE(request(kind, args)) << args;
}

TEST(DialogFacility, APathPickedInOneWindowIsReadableInEveryWindowAndAnsweredAsThePageExpects) {
  char tmpl[] = "/tmp/qel-picked-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);  // outside the home folder, so outside the compiled scope
  // The temporary stream closes at the end of this statement, so the content is on disk before any
  // read.
  std::ofstream(dir / "a.qel") << "<a/>";
  const std::string path = (dir / "a.qel").string();
  if (path.starts_with(user_base_dirs().at("$HOME") + "/")) GTEST_SKIP() << "the temporary folder lies in the home";
  TestApp t = facilities_app();
  auto read = [&](std::string window) { return describe(t.call("plugin:fs|read_file", {{"path", path}}, window)->wait()); };
  // Shows that the file is out of reach before the pick, so the later success can only come from
  // the dialog's answer.
  EXPECT_EQ(read("window-w1"), "error:forbidden path: " + path);

  auto picked = t.call("plugin:dialog|open", {{"options", {{"title", "Open Diagram"}}}});
  ASSERT_EQ(t.runtime->dialogs.size(), 1u);
  EXPECT_FALSE(picked->received());  // answered when the user has picked
  // The answers are kept in the order the dialogs were opened, so the indexes 0, 1 and 2 in this
  // test belong to the open, the save and the multiple open. Adding a dialog in between shifts
  // them.
  t.runtime->dialog_answers[0](DialogAnswer{{path}, -1});
  EXPECT_EQ(describe(picked->wait()), "json:" + json(path).dump());
  EXPECT_EQ(read("window-w1"), "bytes:<a/>");
  EXPECT_EQ(read("main"), "bytes:<a/>");
  // b.qel was never created, yet the reply is "forbidden" and not a missing file, so the scope is
  // checked first and a page cannot learn whether the file exists.
  EXPECT_EQ(describe(t.call("plugin:fs|read_file", {{"path", (dir / "b.qel").string()}})->wait()),
            "error:forbidden path: " + (dir / "b.qel").string());

  auto cancelled = t.call("plugin:dialog|save", json::object());
  // An answer without paths means the user cancelled, which the page receives as null and not as
  // an error.
  t.runtime->dialog_answers[1](DialogAnswer{});
  EXPECT_EQ(describe(cancelled->wait()), "json:null");

  auto several = t.call("plugin:dialog|open", {{"options", {{"multiple", true}}}});
  t.runtime->dialog_answers[2](DialogAnswer{{path, path}, -1});
  EXPECT_EQ(describe(several->wait()), "json:" + json({path, path}).dump());

  for (int button : {0, 1, -1}) {
    auto asked = t.call("plugin:dialog|ask", {{"message", "m"}});
    // Each pass opens another dialog, so its callback is the last one in the list.
    t.runtime->dialog_answers.back()(DialogAnswer{{}, button});
    EXPECT_EQ(describe(asked->wait()), button == 0 ? "json:true" : "json:false");
  }
  fs::remove_all(dir);
}

TEST(FsFacility, AWriteNeedsARawBodyAndAPercentEncodedPathHeader) {
  TestApp t = facilities_app();
  char tmpl[] = "/tmp/qel-write-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const std::string path = (dir / "ä b.qel").string();
  // Grants the path directly, as a pick would, so the write test needs no dialog.
  t.app->state<FsScope>()->add_picked(path);
  // The explicit length of 8 keeps the NUL and the four bytes after it; built from the literal
  // alone, the text would end after <a>. The header spells the same path in percent form: %2F for
  // the first slash, %C3%A4 for the two UTF-8 bytes of ä and %20 for the space.
  EXPECT_EQ(describe(t.call_raw("plugin:fs|write_text_file", std::string("<a>\0</a>", 8),
                                {{"path", "%2F" + (dir.string().substr(1)) + "%2F%C3%A4%20b.qel"}})
                         ->wait()),
            "json:null");
  EXPECT_EQ(describe(t.call("plugin:fs|read_file", {{"path", path}})->wait()), "bytes:" + std::string("<a>\0</a>", 8));
  // A JSON call has no place for the file's bytes, so it is refused even though its path is
  // granted.
  EXPECT_NE(describe(t.call("plugin:fs|write_text_file", {{"path", path}})->wait()).find("raw byte body"),
            std::string::npos);
  EXPECT_NE(describe(t.call_raw("plugin:fs|write_text_file", "x", {})->wait()).find("missing the request header"),
            std::string::npos);
  // %zz has no hexadecimal digits after the percent sign, so the header is refused rather than
  // taken literally.
  EXPECT_NE(describe(t.call_raw("plugin:fs|write_text_file", "x", {{"path", "%zz"}})->wait()).find("percent-encoded"),
            std::string::npos);
  fs::remove_all(dir);
}

TEST(FsFacility, APathHoldingNulIsRefusedWhereverItComes) {
  TestApp t = facilities_app();
  char tmpl[] = "/tmp/qel-nul-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  std::ofstream(dir / "a.txt") << "a";
  t.app->state<FsScope>()->add_picked((dir / "a.txt").string());
  // Both names are granted, so a refusal below can only be due to the NUL byte. w10.txt does not
  // exist yet, which lets the test see whether a write created it.
  t.app->state<FsScope>()->add_picked((dir / "w10.txt").string());
  const std::string encoded = "%2F" + dir.string().substr(1) + "%2Fw10.txt";
  const std::string refused = "error:forbidden path: it holds a NUL byte";
  // System calls end a path at the first NUL. Without the check, w10.txt followed by %00.qel would
  // look like a .qel file to a test of its ending but would write w10.txt.
  EXPECT_EQ(describe(t.call_raw("plugin:fs|write_text_file", "x", {{"path", encoded + "%00.qel"}})->wait()), refused);
  EXPECT_FALSE(fs::exists(dir / "w10.txt"));
  // The length 21 counts the NUL and the 20 characters after it, which a string built from the
  // literal alone would lose.
  const std::string nul_path = (dir / "a.txt").string() + std::string("\0/../../../etc/passwd", 21);
  EXPECT_EQ(describe(t.call("plugin:fs|read_text_file", {{"path", nul_path}})->wait()), refused);
  // The same path without the NUL is readable, so the grant itself was in order.
  EXPECT_EQ(describe(t.call("plugin:fs|read_text_file", {{"path", (dir / "a.txt").string()}})->wait()), "bytes:a");
  fs::remove_all(dir);
}

TEST(OpenerFacility, OpensOnlyAddressesInItsScopeAndGivesEveryPageTheLinkClickScript) {
  TestApp t = facilities_app();
  EXPECT_EQ(describe(t.call("plugin:opener|open_url", {{"url", "https://example.org/"}})->wait()), "json:null");
  EXPECT_EQ(describe(t.call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}})->wait()),
            "error:not allowed to open file:///etc/passwd: it is outside the opener's scope");
  // The refused address must not reach the runtime at all, so the list holds only the first one.
  EXPECT_EQ(t.runtime->opened, std::vector<std::string>{"https://example.org/"});
  ASSERT_EQ(t.runtime->page_scripts.size(), 1u);
  EXPECT_NE(t.runtime->page_scripts[0].find("plugin:opener|open_url"), std::string::npos);

  // A page's request for a new browsing window goes to the browser only within the scope.
  t.app->new_window_requested("main", "file:///etc/passwd");
  // This path has no reply to check, so the list of opened addresses is the evidence: the file
  // address before it was dropped and the mail address was passed on.
  t.app->new_window_requested("main", "mailto:a@example.org");
  EXPECT_EQ(t.runtime->opened, (std::vector<std::string>{"https://example.org/", "mailto:a@example.org"}));
}

TEST(DeepLinkFacility, TheCompiledConfigurationNamesNoSchemeSoNoAddressArrives) {
  TestApp t = make_test_app({deep_link_plugin()});
  // The result is no value at all, which a caller can tell apart from an empty list of addresses.
  EXPECT_EQ(deep_link_start_addresses(*t.app), std::nullopt);
}

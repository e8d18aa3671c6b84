// The dialog facility on a fake runtime: requests as the page describes them, answers as it
// expects them, and the picked path it lets the file-system facility read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/facilities/dialog/dialog_facility.hpp"
#include "platform/facilities/fs/fs_facility.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Both facilities share one app because a path picked in a dialog must widen what the file-system
// commands may read. The second window is there to check that grant from a window that did not
// ask.
TestApp facilities_app() { return make_test_app({fs_facility(), dialog_facility()}, nullptr, {"main", "window-w1"}); }

// Runs only the parsing step, with no app and no runtime, so a test sees the built request or its
// error. The kind comes from the parameter, so every kind can pass the same command name.
Result<DialogRequest> request(DialogRequest::Kind kind, json args) {
  CommandCall call = call_of("plugin:dialog|x");
  call.window = "main";
  call.body.json = std::move(args);
  return dialog_request(kind, call);
}

}  // namespace

TEST(DialogFacility, RequestsAsThePageDescribesThem) {
  using Kind = DialogRequest::Kind;
  // The yes label goes first. Its position matters, because the answer is a button index and index
  // 0 is the one later answered as true.
  auto ask = request(Kind::ask, {{"message", "m"}, {"title", "t"}, {"yesButtonLabel", "Save"}, {"noButtonLabel", "Don't Save"}});
  ASSERT_TRUE(ask) << ask.error();
  EXPECT_EQ(ask.value().buttons, (std::vector<std::string>{"Save", "Don't Save"}));
  EXPECT_FALSE(ask.value().dismissable);
  EXPECT_EQ(ask.value().level, DialogRequest::Level::none);
  EXPECT_EQ(ask.value().window, "main");
  EXPECT_EQ(request(Kind::ask, {{"message", "m"}}).value().buttons, (std::vector<std::string>{"Yes", "No"}));

  auto message = request(Kind::message, {{"message", "m"}, {"kind", "error"}});
  EXPECT_TRUE(message.value().dismissable);
  EXPECT_EQ(message.value().level, DialogRequest::Level::error);
  EXPECT_EQ(message.value().buttons, std::vector<std::string>{"OK"});

  // In these nested braces a list of name and value pairs becomes a JSON object, and the one extra
  // pair around the filter makes an array holding one object.
  auto open = request(Kind::open, {{"options",
                                    {{"title", "Open Diagram"},
                                     {"multiple", false},
                                     {"filters", {{{"name", "QEL Studio"}, {"extensions", {"qel"}}}}}}}});
  ASSERT_TRUE(open) << open.error();
  EXPECT_EQ(open.value().title, "Open Diagram");
  ASSERT_EQ(open.value().filters.size(), 1u);
  EXPECT_EQ(open.value().filters[0].extensions, std::vector<std::string>{"qel"});
  EXPECT_TRUE(request(Kind::save, json::object()));  // every option may be left out

  // Each row breaks one rule: a missing or non-text message, an unknown level, a filter without
  // extensions or with a number among them, options that are no object, a multiple that is no
  // boolean, and a request for a directory.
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
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/qel-picked-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);  // outside the home folder, so outside the compiled scope
  std::ofstream(dir / "a.qel") << "<a/>";
  const std::string path = (dir / "a.qel").string();
  // Under the home folder the first read could succeed through the compiled scope, and the refusal
  // below would prove nothing. The added slash keeps /home/u from matching /home/u2.
  if (path.starts_with(user_base_dirs().at("$HOME") + "/")) GTEST_SKIP() << "the temporary folder lies in the home";
  TestApp t = facilities_app();
  auto read = [&](std::string window) { return describe(t.call("plugin:fs|read_file", {{"path", path}}, window)->wait()); };
  EXPECT_EQ(read("window-w1"), "error:forbidden path: " + path);

  auto picked = t.call("plugin:dialog|open", {{"options", {{"title", "Open Diagram"}}}});
  ASSERT_EQ(t.runtime->dialogs.size(), 1u);
  EXPECT_FALSE(picked->received());  // answered when the user has picked
  t.runtime->dialog_answers[0](DialogAnswer{{path}, -1});
  EXPECT_EQ(describe(picked->wait()), "json:" + json(path).dump());
  EXPECT_EQ(read("window-w1"), "bytes:<a/>");
  EXPECT_EQ(read("main"), "bytes:<a/>");
  // The grant covers the picked file alone. Its neighbour b.qel in the same folder is still
  // refused as forbidden.
  EXPECT_EQ(describe(t.call("plugin:fs|read_file", {{"path", (dir / "b.qel").string()}})->wait()),
            "error:forbidden path: " + (dir / "b.qel").string());

  auto cancelled = t.call("plugin:dialog|save", json::object());
  t.runtime->dialog_answers[1](DialogAnswer{});
  EXPECT_EQ(describe(cancelled->wait()), "json:null");

  // With multiple set the reply is an array, while the single pick above came back as a plain
  // string.
  auto several = t.call("plugin:dialog|open", {{"options", {{"multiple", true}}}});
  t.runtime->dialog_answers[2](DialogAnswer{{path, path}, -1});
  EXPECT_EQ(describe(several->wait()), "json:" + json({path, path}).dump());

  // Only button 0 counts as yes. Button 1 and -1, a box closed without a button, both give false.
  for (int button : {0, 1, -1}) {
    auto asked = t.call("plugin:dialog|ask", {{"message", "m"}});
    t.runtime->dialog_answers.back()(DialogAnswer{{}, button});
    EXPECT_EQ(describe(asked->wait()), button == 0 ? "json:true" : "json:false");
  }
  fs::remove_all(dir);
}

// The document window commands on a fake runtime: the worker files the document, the main
// thread builds the window, then moves it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/commands/file_windows.hpp"
#include "src/commands/window_commands.hpp"
#include "src/commands/window_label.hpp"
#include "src/shell/dispatcher.hpp"
#include "src/shell/records.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;
using nlohmann::json;

namespace {

TestApp shell_app() {
  TestApp t = make_test_app({}, &dispatch, {"main"});
  create_records(*t.app);
  t.app->manage<WindowLabelCounter>();
  return t;
}

// Runs the main thread's side of one call: the build, then (after the reply) the move.
std::string call_through(TestApp& t, std::string command, json args) {
  auto reply = t.call(std::move(command), std::move(args));
  t.runtime->run_posted(1);
  std::string answer = describe(reply->wait());
  t.runtime->run_posted();
  return answer;
}

}  // namespace

TEST(WindowCommands, TheThreeShareOneCounterAndBuildTheDocumentWindow) {
  TestApp t = shell_app();
  EXPECT_EQ(call_through(t, "open_new_window", {{"x", 30}, {"y", 40}}), "json:null");
  EXPECT_EQ(call_through(t, "open_file_in_new_window", {{"path", "/home/u/a.qel"}, {"x", 0}, {"y", 0}}), "json:null");
  EXPECT_EQ(call_through(t, "open_xml_in_new_window", {{"xml", "<definitions/>"}, {"x", 0}, {"y", 0}}), "json:null");

  ASSERT_EQ(t.runtime->created.size(), 3u);
  std::vector<std::string> labels;
  for (const WindowConfig& w : t.runtime->created) {
    labels.push_back(w.label);
    EXPECT_EQ(w.url, "/");
    EXPECT_EQ(w.title, "QEL Studio");
    EXPECT_EQ(std::tie(w.width, w.height, w.min_width, w.min_height), std::make_tuple(1280.0, 800.0, 800.0, 500.0));
    EXPECT_TRUE(w.visible && w.focus && w.decorations && w.resizable && !w.maximized && !w.fullscreen);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"window-w0000000000000000", "window-w0000000000000001",
                                              "window-w0000000000000002"}));
  EXPECT_EQ(t.app->state<PendingFiles>()->take("window-w0000000000000001"), "/home/u/a.qel");
  EXPECT_EQ(t.app->state<PendingXml>()->take("window-w0000000000000002"), "<definitions/>");
  EXPECT_EQ(t.app->state<PendingFiles>()->get("window-w0000000000000002"), std::nullopt);
}

// The size comes from the configured main window, whatever the other windows configure.
TEST(WindowCommands, TheDocumentWindowTakesTheConfiguredMainWindowsSizeAndMinimum) {
  struct Case {
    json windows;
    std::tuple<double, double, double, double> size;
  };
  const json main{{"label", "main"}, {"width", 1000}, {"height", 700}, {"minWidth", 640}, {"minHeight", 480}};
  const json other{{"label", "other"}, {"width", 300}, {"height", 200}, {"minWidth", 100}, {"minHeight", 50}};
  const std::vector<Case> cases{
      {json::array({main}), {1000, 700, 640, 480}},
      {json::array({other, main}), {1000, 700, 640, 480}},
      {json::array({{{"label", "main"}, {"width", 1440}, {"height", 900}}}), {1440, 900, 0, 0}},
  };
  for (const Case& c : cases) {
    const json app{{"identifier", "studio.qel.test"}, {"productName", "Test"}, {"version", "1.0.0"},
                   {"windows", c.windows}, {"build", {{"devUrl", "http://localhost:1420/"}, {"frontendDist", "b"}}},
                   {"bundle", {{"icon", json::array()}}}};
    const WindowConfig w = document_window(parse_app_config(app.dump()), "window-w1");
    EXPECT_EQ(std::tie(w.width, w.height, w.min_width, w.min_height), c.size) << c.windows.dump();
    EXPECT_EQ(std::tie(w.label, w.url, w.title), std::make_tuple("window-w1", "/", "QEL Studio"));
  }
}

TEST(WindowCommands, TheDocumentIsFiledBeforeTheWindowIsBuilt) {
  TestApp t = shell_app();
  std::vector<std::optional<std::string>> seen;
  t.runtime->on_create = [&](const WindowConfig& w) {
    seen.push_back(t.app->state<PendingFiles>()->get(w.label));
    seen.push_back(t.app->state<PendingXml>()->get(w.label));
  };
  call_through(t, "open_file_in_new_window", {{"path", ""}, {"x", 0}, {"y", 0}});
  call_through(t, "open_xml_in_new_window", {{"xml", "<x/>"}, {"x", 0}, {"y", 0}});
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"", std::nullopt, std::nullopt, "<x/>"}));
}

TEST(WindowCommands, TheMoveIsAskedAfterTheReplyInTruncatedSaturatedPhysicalPixels) {
  TestApp t = shell_app();
  auto reply = t.call("open_new_window", {{"x", 130.9}, {"y", -20.5}});
  t.runtime->run_posted(1);
  EXPECT_EQ(describe(reply->wait()), "json:null");
  EXPECT_TRUE(t.runtime->moves.empty());
  t.runtime->run_posted(1);
  call_through(t, "open_new_window", {{"x", 1e12}, {"y", -1e12}});
  ASSERT_EQ(t.runtime->moves.size(), 2u);
  EXPECT_EQ(t.runtime->moves[0].first, "window-w0000000000000000");
  EXPECT_EQ(std::make_pair(t.runtime->moves[0].second.x, t.runtime->moves[0].second.y), std::make_pair(130, -20));
  EXPECT_EQ(std::make_pair(t.runtime->moves[1].second.x, t.runtime->moves[1].second.y),
            std::make_pair(2147483647, -2147483647 - 1));
}

TEST(WindowCommands, AFailedBuildRepliesItsTextKeepsTheEntryAndUsesUpTheNumber) {
  TestApp t = shell_app();
  t.runtime->fail_create_window = "the window could not be created";
  EXPECT_EQ(call_through(t, "open_file_in_new_window", {{"path", "/a.qel"}, {"x", 0}, {"y", 0}}),
            "error:the window could not be created");
  EXPECT_TRUE(t.runtime->moves.empty());
  EXPECT_EQ(t.app->state<PendingFiles>()->get("window-w0000000000000000"), "/a.qel");

  t.runtime->fail_create_window.reset();
  call_through(t, "open_new_window", {{"x", 0}, {"y", 0}});
  ASSERT_EQ(t.runtime->created.size(), 1u);
  EXPECT_EQ(t.runtime->created[0].label, "window-w0000000000000001");
}

TEST(WindowCommands, BadArgumentsTakeNoNumberFileNothingAndBuildNothing) {
  TestApp t = shell_app();
  const std::pair<const char*, json> bad[] = {
      {"open_new_window", {{"y", 0}}},
      {"open_new_window", {{"x", "30"}, {"y", 0}}},
      {"open_new_window", {{"x", 0}, {"y", nullptr}}},
      {"open_file_in_new_window", {{"x", 0}, {"y", 0}}},
      {"open_file_in_new_window", {{"path", nullptr}, {"x", 0}, {"y", 0}}},
      {"open_file_in_new_window", {{"path", "/a.qel"}, {"x", 0}}},
      {"open_xml_in_new_window", {{"xml", 5}, {"x", 0}, {"y", 0}}},
      {"open_xml_in_new_window", {{"xml", "<x/>"}, {"y", 0}}},
  };
  for (const auto& [command, args] : bad)
    EXPECT_TRUE(describe(t.call(command, args)->wait()).starts_with("error:invalid args `")) << command << args;
  t.runtime->run_posted();
  EXPECT_TRUE(t.runtime->created.empty());
  EXPECT_EQ(t.app->state<PendingFiles>()->get("window-w0000000000000000"), std::nullopt);
  EXPECT_EQ(t.app->state<PendingXml>()->get("window-w0000000000000000"), std::nullopt);
  call_through(t, "open_new_window", {{"x", 0}, {"y", 0}, {"path", 5}});  // keys it does not take are ignored
  ASSERT_EQ(t.runtime->created.size(), 1u);
  EXPECT_EQ(t.runtime->created[0].label, "window-w0000000000000000");
}

TEST(WindowCommands, ConcurrentCallsGetDistinctLabels) {
  TestApp t = shell_app();
  std::vector<std::shared_ptr<ReplyBox>> replies;
  for (int i = 0; i < 12; ++i) replies.push_back(t.call("open_new_window", {{"x", i}, {"y", i}}));
  auto all_replied = [&] {
    for (auto& r : replies)
      if (!r->received()) return false;
    return true;
  };
  for (int round = 0; round < 100 && !all_replied(); ++round) t.runtime->run_posted(1);
  ASSERT_TRUE(all_replied());
  t.runtime->run_posted();
  std::set<std::string> labels;
  for (const WindowConfig& w : t.runtime->created) labels.insert(w.label);
  EXPECT_EQ(labels.size(), 12u);
  EXPECT_EQ(*labels.rbegin(), "window-w000000000000000b");
}

namespace {

// A folder with a file, a link to it and a second file; removed with the test.
struct Folder {
  std::filesystem::path dir;
  Folder() {
    char name[] = "/tmp/qel-file-windows-XXXXXX";
    dir = mkdtemp(name);
    std::filesystem::create_directory(dir / "sub");
    std::ofstream(dir / "plan.qel") << "<definitions/>";
    std::ofstream(dir / "other.qel") << "<definitions/>";
    std::filesystem::create_symlink(dir / "plan.qel", dir / "link.qel");
  }
  ~Folder() { std::filesystem::remove_all(dir); }
  std::string at(const char* name) const { return (dir / name).string(); }
};

}  // namespace

TEST(FileWindows, OpeningAFileThatAWindowShowsBringsThatWindowForwardAndBuildsNothing) {
  Folder folder;
  TestApp t = shell_app();
  t.runtime->add_window("window-wa");
  t.app->state<WindowFiles>()->put("window-wa", folder.at("plan.qel"));
  for (const std::string& path :
       {folder.at("plan.qel"), folder.at("link.qel"), folder.at("sub/../plan.qel"), folder.dir.string() + "//plan.qel"}) {
    EXPECT_EQ(call_through(t, "open_file_in_new_window", {{"path", path}, {"x", 0}, {"y", 0}}), "json:null") << path;
  }
  EXPECT_EQ(t.runtime->focused, std::vector<std::string>(4, "window-wa"));
  EXPECT_TRUE(t.runtime->created.empty());
  EXPECT_TRUE(t.runtime->moves.empty());
  EXPECT_TRUE(t.app->state<PendingFiles>()->entries().empty());

  // Another file gets a window of its own, and the number is the first: none was taken.
  EXPECT_EQ(call_through(t, "open_file_in_new_window", {{"path", folder.at("other.qel")}, {"x", 0}, {"y", 0}}),
            "json:null");
  ASSERT_EQ(t.runtime->created.size(), 1u);
  EXPECT_EQ(t.runtime->created[0].label, "window-w0000000000000000");

  // That window shows its file from the moment it is made to open it, before its page asks.
  EXPECT_EQ(call_through(t, "open_file_in_new_window", {{"path", folder.at("other.qel")}, {"x", 0}, {"y", 0}}),
            "json:null");
  EXPECT_EQ(t.runtime->created.size(), 1u);
  EXPECT_EQ(t.runtime->focused.back(), "window-w0000000000000000");

  // The page side asks first, before it reads the file into its own window.
  for (const auto& [path, reply] : std::vector<std::pair<std::string, std::string>>{
           {folder.at("link.qel"), "json:true"}, {folder.at("missing.qel"), "json:false"}, {"plan.qel", "json:false"}, {"", "json:false"}})
    EXPECT_EQ(describe(t.call("focus_window_of_file", {{"path", path}})->wait()), reply) << path;
  EXPECT_EQ(t.runtime->focused.back(), "window-wa");
  EXPECT_TRUE(describe(t.call("focus_window_of_file", {{"path", 5}})->wait()).starts_with("error:invalid args `path`"));
}

TEST(FileWindows, OnlyWindowsThatExistAndFilesThatResolveCount) {
  Folder folder;
  TestApp t = shell_app();
  // A build that failed left its path under a label that no window has.
  t.app->state<PendingFiles>()->put("window-wgone", folder.at("plan.qel"));
  t.app->state<WindowFiles>()->put("window-wgone2", folder.at("plan.qel"));
  EXPECT_EQ(window_showing(*t.app, folder.at("plan.qel")), std::nullopt);

  // Paths that name no file a window could show never match, also when the texts are equal.
  t.app->state<WindowFiles>()->put("main", "relative.qel");
  EXPECT_EQ(window_showing(*t.app, "relative.qel"), std::nullopt);
  t.app->state<WindowFiles>()->put("main", folder.at("gone/plan.qel"));
  EXPECT_EQ(window_showing(*t.app, folder.at("gone/plan.qel")), std::nullopt);

  // A document text handed over is no file, whatever it says.
  t.app->state<WindowFiles>()->put("main", folder.at("plan.qel"));
  EXPECT_EQ(window_showing(*t.app, folder.at("link.qel")), "main");
  EXPECT_EQ(call_through(t, "open_xml_in_new_window", {{"xml", folder.at("plan.qel")}, {"x", 0}, {"y", 0}}),
            "json:null");
  EXPECT_EQ(t.runtime->created.size(), 1u);
  EXPECT_TRUE(t.runtime->focused.empty());
}

TEST(FileWindows, AClaimIsRefusedWhileAnotherWindowShowsTheFileAndAWindowIsNeverAnotherWindowToItself) {
  Folder folder;
  TestApp t = shell_app();
  t.runtime->add_window("window-wa");
  t.runtime->add_window("window-wb");
  t.app->state<WindowFiles>()->put("window-wa", folder.at("plan.qel"));
  t.app->state<PendingFiles>()->put("window-wb", folder.at("other.qel"));

  struct Case {
    const char* caller;
    std::string path;
    const char* reply;
  };
  for (const Case& c : std::vector<Case>{
           {"window-wb", folder.at("plan.qel"), "json:false"},
           {"window-wb", folder.at("link.qel"), "json:false"},
           {"main", folder.dir.string() + "//plan.qel", "json:false"},
           {"window-wa", folder.at("plan.qel"), "json:true"},  // Save As onto its own file
           {"window-wa", folder.at("sub/../plan.qel"), "json:true"},
           {"window-wa", folder.at("other.qel"), "json:false"},  // made to open it, not yet shown
           {"window-wb", folder.at("other.qel"), "json:true"},
           {"window-wb", folder.at("missing.qel"), "json:true"},
           {"window-wb", "plan.qel", "json:true"},
       }) {
    EXPECT_EQ(describe(t.call("claim_window_file", {{"path", c.path}}, c.caller)->wait()), c.reply)
        << c.caller << " " << c.path;
    EXPECT_EQ(describe(t.call("release_file_claim", {{"path", c.path}}, c.caller)->wait()), "json:null");
  }
  EXPECT_TRUE(t.app->state<FileClaims>()->entries().empty());
  // Nothing is brought forward and nothing is built.
  EXPECT_TRUE(t.runtime->focused.empty());
  EXPECT_TRUE(t.runtime->created.empty());
  for (const char* command : {"claim_window_file", "release_file_claim"}) {
    EXPECT_TRUE(describe(t.call(command, {{"path", 5}})->wait()).starts_with("error:invalid args `path`")) << command;
    EXPECT_EQ(describe(t.call(command, {{"path", folder.at("other.qel")}}, "")->wait()),
              std::string("error:the calling window of command `") + command + "` is unknown");
  }

  // The caller's own file is left out of every record, not only the first.
  t.app->state<PendingFiles>()->put("window-wb", folder.at("plan.qel"));
  EXPECT_EQ(describe(t.call("claim_window_file", {{"path", folder.at("plan.qel")}}, "window-wa")->wait()),
            "json:false");
}

// Two windows Save As onto one path, or open one file, while the first is still writing or
// reading it: the claim is taken in the same step as the check, so the second is refused.
TEST(FileWindows, AClaimedFileIsShownByItsClaimerUntilItShowsItOrLetsGo) {
  Folder folder;
  TestApp t = shell_app();
  t.runtime->add_window("window-wa");
  t.runtime->add_window("window-wb");
  const std::string shared = folder.at("shared.qel");
  auto claim = [&](const char* window, const std::string& path) {
    return describe(t.call("claim_window_file", {{"path", path}}, window)->wait());
  };

  EXPECT_EQ(claim("window-wa", shared), "json:true");
  EXPECT_EQ(claim("window-wb", shared), "json:false");
  EXPECT_EQ(call_through(t, "open_file_in_new_window", {{"path", shared}, {"x", 0}, {"y", 0}}), "json:null");
  EXPECT_TRUE(t.runtime->created.empty());
  EXPECT_EQ(t.runtime->focused, std::vector<std::string>{"window-wa"});
  EXPECT_EQ(describe(t.call("focus_window_of_file", {{"path", shared}})->wait()), "json:true");

  // The write failed: the claim is let go, and only by the window that holds it.
  t.call("release_file_claim", {{"path", shared}}, "window-wb")->wait();
  t.call("release_file_claim", {{"path", folder.at("plan.qel")}}, "window-wa")->wait();
  EXPECT_EQ(claim("window-wb", shared), "json:false");
  t.call("release_file_claim", {{"path", shared}}, "window-wa")->wait();
  EXPECT_EQ(claim("window-wb", shared), "json:true");

  // The write succeeded: the file claimed is the file shown, and the claim is gone.
  t.call("set_window_file", {{"path", shared}}, "window-wb")->wait();
  EXPECT_TRUE(t.app->state<FileClaims>()->claims_of("window-wb").empty());
  EXPECT_EQ(t.app->state<WindowFiles>()->get("window-wb"), shared);
  EXPECT_EQ(claim("window-wa", shared), "json:false");

  // A window that is gone holds nothing.
  EXPECT_EQ(claim("window-wa", folder.at("plan.qel")), "json:true");
  t.runtime->destroy_window("window-wa");
  EXPECT_EQ(claim("window-wb", folder.at("plan.qel")), "json:true");
}

// Window A's Save As onto a file still writes when A opens another: the second claim takes
// nothing from the first, so window B's Save As onto the file is refused until A is done.
TEST(FileWindows, EachClaimOfAWindowLastsUntilItsOwnReadOrWriteIsOver) {
  Folder folder;
  TestApp t = shell_app();
  t.runtime->add_window("window-wa");
  t.runtime->add_window("window-wb");
  const std::string saved = folder.at("saved.qel");
  const std::string opened = folder.at("opened.qel");
  auto claim = [&](const char* window, const std::string& path) {
    return describe(t.call("claim_window_file", {{"path", path}}, window)->wait());
  };

  EXPECT_EQ(claim("window-wa", saved), "json:true");   // Save As, writing
  EXPECT_EQ(claim("window-wa", opened), "json:true");  // an Open meanwhile
  EXPECT_EQ(claim("window-wb", saved), "json:false");
  t.call("release_file_claim", {{"path", opened}}, "window-wa")->wait();  // the Open found no diagram
  EXPECT_EQ(claim("window-wb", saved), "json:false");
  EXPECT_EQ(claim("window-wb", opened), "json:true");
  t.call("release_file_claim", {{"path", saved}}, "window-wa")->wait();  // the write failed
  EXPECT_EQ(claim("window-wb", saved), "json:true");
  EXPECT_EQ(t.app->state<FileClaims>()->claims_of("window-wa"), std::vector<std::string>{});

  // The same file claimed twice by one window (two Save As in a row) is held until both are over.
  EXPECT_EQ(claim("window-wa", folder.at("twice.qel")), "json:true");
  EXPECT_EQ(claim("window-wa", folder.at("twice.qel")), "json:true");
  t.call("release_file_claim", {{"path", folder.at("twice.qel")}}, "window-wa")->wait();
  EXPECT_EQ(claim("window-wb", folder.at("twice.qel")), "json:false");
  t.call("release_file_claim", {{"path", folder.at("twice.qel")}}, "window-wa")->wait();
  EXPECT_EQ(claim("window-wb", folder.at("twice.qel")), "json:true");
}

TEST(FileWindows, AWindowMadeToOpenAFileClaimsItWhenItTakesItAndAHandOverPassesTheClaimOn) {
  Folder folder;
  TestApp t = shell_app();
  const std::string plan = folder.at("plan.qel");
  // A window that is not free reads the file under its claim, then hands it to a new window.
  EXPECT_EQ(describe(t.call("claim_window_file", {{"path", plan}})->wait()), "json:true");
  EXPECT_EQ(call_through(t, "open_file_in_new_window", {{"path", plan}, {"x", 0}, {"y", 0}}), "json:null");
  ASSERT_EQ(t.runtime->created.size(), 1u);
  const std::string made = t.runtime->created[0].label;
  EXPECT_TRUE(t.app->state<FileClaims>()->claims_of("main").empty());
  EXPECT_EQ(describe(t.call("claim_window_file", {{"path", plan}})->wait()), "json:false");

  // Between taking its file and showing it (a long read), the new window still holds it.
  EXPECT_EQ(describe(t.call("get_pending_file", json::object(), made)->wait()), "json:" + json(plan).dump());
  EXPECT_EQ(t.app->state<FileClaims>()->claims_of(made), std::vector<std::string>{plan});
  EXPECT_EQ(describe(t.call("claim_window_file", {{"path", plan}})->wait()), "json:false");
  t.call("set_window_file", {{"path", plan}}, made)->wait();
  EXPECT_TRUE(t.app->state<FileClaims>()->claims_of(made).empty());
  EXPECT_EQ(describe(t.call("claim_window_file", {{"path", plan}})->wait()), "json:false");
}

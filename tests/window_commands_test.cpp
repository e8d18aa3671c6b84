// The document window commands on a fake runtime: the worker files the document, the main
// thread builds the window, then moves it.
#include <gtest/gtest.h>

#include "src/commands/window_label.hpp"
#include "src/lib/dispatcher.hpp"
#include "src/lib/records.hpp"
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

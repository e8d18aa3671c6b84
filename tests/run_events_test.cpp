// Focus tracking and menu routing on a fake runtime.
#include <gtest/gtest.h>

#include "src/shell/menu_bar.hpp"
#include "src/shell/records.hpp"
#include "platform/core/unanswered_close.hpp"
#include "src/shell/run_events.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;
using nlohmann::json;

namespace {

const std::string kW1 = "window-w0000000000000000";
const std::string kW2 = "window-w0000000000000001";

// Running makes the configured "main" beside these.
TestApp shell_app(std::vector<std::string> windows = {kW1, kW2}) {
  TestApp t = make_test_app({}, nullptr, windows);
  create_records(*t.app);
  t.app->run(&handle_run_event);  // the fake loop ends at once; the callback stays installed
  t.runtime->created.clear();
  return t;
}

json delivered(const std::string& script) {
  auto start = script.find('(') + 1;
  return json::parse(script.substr(start, script.rfind(')') - start));
}

// Every page listens to every menu event for its own window.
void listen_everywhere(TestApp& t) {
  int handler = 1;
  for (const std::string& window : t.runtime->window_labels())
    for (const char* event : {"menu:file-new", "menu:file-open", "menu:file-open-url", "menu:file-save",
                              "menu:file-save-as", "menu:zoom-in", "menu:zoom-out", "menu:fit", "menu:toggle-panel",
                              "menu:check-for-updates"})
      t.call("plugin:event|listen",
             {{"event", event}, {"target", {{"kind", "WebviewWindow"}, {"label", window}}}, {"handler", handler++}},
             window)->wait();
}

// The deliveries made since the last call, as "window event payload".
std::vector<std::string> deliveries(TestApp& t) {
  std::vector<std::string> out;
  for (const auto& [window, script] : t.runtime->scripts_run) {
    json message = delivered(script);
    out.push_back(window + " " + message["event"].get<std::string>() + " " + message["payload"].dump());
  }
  t.runtime->scripts_run.clear();
  return out;
}

}  // namespace

TEST(RunEvents, LastFocusedFollowsTheWindowThatGainsTheFocusAndNothingElse) {
  TestApp t = shell_app();
  LastFocused& last = *t.app->state<LastFocused>();
  EXPECT_EQ(last.get(), "main");
  t.app->run_event({RunEvent::Kind::focused, kW1});
  EXPECT_EQ(last.get(), kW1);
  for (RunEvent::Kind kind : {RunEvent::Kind::destroyed, RunEvent::Kind::close_requested, RunEvent::Kind::ready,
                              RunEvent::Kind::exit, RunEvent::Kind::menu})
    t.app->run_event({kind, kW2});
  EXPECT_EQ(last.get(), kW1);
  t.runtime->destroy_window(kW1);
  EXPECT_EQ(last.get(), kW1);  // never cleared
}

TEST(RunEvents, AWindowKeepsItsFileAndClaimUntilItOrItsPageGoesAlsoThroughAHeldCloseRequest) {
  TestApp t = shell_app();
  WindowFiles& files = *t.app->state<WindowFiles>();
  FileClaims& claims = *t.app->state<FileClaims>();
  files.put("main", "/home/u/a.qel");
  files.put(kW1, "/home/u/b.qel");
  files.put(kW2, "/home/u/c.qel");
  for (const std::string& label : {std::string("main"), kW1, kW2}) claims.add(label, "/home/u/saved-as.qel");
  t.call("plugin:event|listen",
         {{"event", "window:close-requested"},
          {"target", {{"kind", "WebviewWindow"}, {"label", "main"}}},
          {"handler", 1}},
         "main")->wait();

  // Held by the page (unsaved changes, the user keeps the window): it still shows its file.
  EXPECT_TRUE(t.app->close_requested("main"));
  EXPECT_TRUE(t.runtime->has_window("main"));
  EXPECT_EQ(files.get("main"), "/home/u/a.qel");
  EXPECT_EQ(claims.claims_of("main"), std::vector<std::string>{"/home/u/saved-as.qel"});

  t.runtime->request_close(kW1);  // not held: the window goes, and its file with it
  EXPECT_FALSE(t.runtime->has_window(kW1));
  EXPECT_EQ(files.get(kW1), std::nullopt);
  EXPECT_TRUE(claims.claims_of(kW1).empty());

  t.app->page_reset(kW2);  // a reloaded or crashed page shows no file any more
  EXPECT_EQ(files.get(kW2), std::nullopt);
  EXPECT_TRUE(claims.claims_of(kW2).empty());
  EXPECT_EQ(files.get("main"), "/home/u/a.qel");
  EXPECT_EQ(claims.claims_of("main"), std::vector<std::string>{"/home/u/saved-as.qel"});
}

TEST(RunEvents, EventsBeforeTheRecordsExistChangeNothing) {
  TestApp t = make_test_app({}, nullptr, {"main"});
  handle_run_event(*t.app, {RunEvent::Kind::focused, kW1});
  handle_run_event(*t.app, {RunEvent::Kind::close_requested, "main"});
  create_records(*t.app);
  EXPECT_EQ(t.app->state<LastFocused>()->get(), "main");
}

TEST(MenuEvents, GoToTheLastFocusedWindowWithTheEmptyStringAsPayload) {
  TestApp t = shell_app();
  listen_everywhere(t);
  ASSERT_TRUE(build_menu(*t.app));
  t.app->run_event({RunEvent::Kind::focused, kW2});

  const std::pair<const char*, const char*> table[] = {
      {"file-new", "menu:file-new"},           {"file-open", "menu:file-open"},
      {"file-open-url", "menu:file-open-url"}, {"file-save", "menu:file-save"},
      {"file-save-as", "menu:file-save-as"},   {"view-zoom-in", "menu:zoom-in"},
      {"view-zoom-out", "menu:zoom-out"},      {"view-fit", "menu:fit"},
      {"view-toggle-panel", "menu:toggle-panel"}, {"app-check-updates", "menu:check-for-updates"},
  };
  for (const auto& [id, event] : table) {
    t.app->menu_item_selected("", id);
    EXPECT_EQ(deliveries(t), std::vector<std::string>{kW2 + " " + event + " " + "\"\""}) << id;
  }
  EXPECT_TRUE(t.runtime->close_requests.empty());

  for (const char* id : {"File-Save", "file-save ", "copy", "quit", ""}) t.app->menu_item_selected("", id);
  EXPECT_TRUE(deliveries(t).empty());
  EXPECT_TRUE(t.runtime->close_requests.empty());
}

TEST(MenuEvents, CloseWindowIsAnOrdinaryCloseRequestAndDropsTheWindowsFile) {
  TestApp t = shell_app();
  ASSERT_TRUE(build_menu(*t.app));
  t.app->state<WindowFiles>()->put(kW1, "/home/u/b.qel");
  t.app->run_event({RunEvent::Kind::focused, kW1});
  t.app->menu_item_selected("", "file-close");
  EXPECT_EQ(t.runtime->close_requests, std::vector<std::string>{kW1});
  EXPECT_FALSE(t.runtime->has_window(kW1));  // its page did not hold the request
  EXPECT_EQ(t.app->state<WindowFiles>()->get(kW1), std::nullopt);
  EXPECT_TRUE(deliveries(t).empty());
}

TEST(MenuEvents, FallBackToMainAndAreDroppedWhenNeitherWindowExists) {
  TestApp t = shell_app();
  listen_everywhere(t);
  ASSERT_TRUE(build_menu(*t.app));
  t.app->run_event({RunEvent::Kind::focused, kW1});
  t.runtime->destroy_window(kW1);

  t.app->menu_item_selected("", "file-save");
  EXPECT_EQ(deliveries(t), std::vector<std::string>{"main menu:file-save \"\""});
  t.app->menu_item_selected("", "file-close");
  EXPECT_EQ(t.runtime->close_requests, std::vector<std::string>{"main"});

  // Now neither the last focused window nor "main" is open; kW2 still is.
  t.app->menu_item_selected("", "file-save");
  t.app->menu_item_selected("", "file-close");
  EXPECT_TRUE(deliveries(t).empty());
  EXPECT_EQ(t.runtime->close_requests, std::vector<std::string>{"main"});
  t.app->run_event({RunEvent::Kind::focused, "main"});
  t.app->menu_item_selected("", "file-close");
  EXPECT_EQ(t.runtime->close_requests, std::vector<std::string>{"main"});
  EXPECT_TRUE(t.runtime->has_window(kW2));
}

// A command held behind its window's input acts on that window, though another one has taken the
// focus since; when its window has gone by then, it does nothing.
TEST(MenuEvents, GoToTheWindowThePickWasMadeInWhicheverHasTheFocusSince) {
  TestApp t = shell_app();
  listen_everywhere(t);
  ASSERT_TRUE(build_menu(*t.app));
  t.app->run_event({RunEvent::Kind::focused, kW2});
  t.app->menu_item_selected(kW1, "file-save");
  EXPECT_EQ(deliveries(t), std::vector<std::string>{kW1 + " menu:file-save \"\""});
  t.app->menu_item_selected("main", "file-close");
  EXPECT_EQ(t.runtime->close_requests, std::vector<std::string>{"main"});
  t.runtime->destroy_window(kW1);
  t.app->menu_item_selected(kW1, "file-close");
  t.app->menu_item_selected(kW1, "file-save");
  EXPECT_TRUE(deliveries(t).empty());
  EXPECT_EQ(t.runtime->close_requests, std::vector<std::string>{"main"});
  EXPECT_TRUE(t.runtime->has_window(kW2));
}

TEST(MenuEvents, AnEventForOneWindowAlsoReachesAnyTargetListenersElsewhere) {
  TestApp t = shell_app({kW1});
  ASSERT_TRUE(build_menu(*t.app));
  t.call("plugin:event|listen", {{"event", "menu:fit"}, {"target", {{"kind", "Any"}}}, {"handler", 7}}, kW1)->wait();
  t.app->menu_item_selected("", "view-fit");  // LastFocused is "main", whose page does not listen
  EXPECT_EQ(deliveries(t), std::vector<std::string>{kW1 + " menu:fit \"\""});
}

// A close request that waits behind keys its page has not taken: should the page not take them,
// the same question comes, and Wait keeps the window and what it holds.
TEST(CloseWaits, BehindInputThePageHasNotTakenIsWatchedAsACloseThePageHolds) {
  TestApp t = make_test_app();
  t.app->close_waits("main");
  ASSERT_EQ(t.runtime->timer_delays, std::vector<std::chrono::milliseconds>{kCloseAnswerGrace});
  t.runtime->timers.at(0)();
  ASSERT_EQ(t.runtime->probes.size(), 1u);
  t.runtime->timers.at(1)();  // the probe did not come back
  ASSERT_EQ(t.runtime->dialogs.size(), 1u);
  EXPECT_EQ(t.runtime->dialogs[0].title, "Not Responding");
  t.runtime->dialog_answers.back()(DialogAnswer{{}, 1});
  EXPECT_TRUE(t.runtime->destroyed.empty());
  EXPECT_TRUE(t.runtime->has_window("main"));
}

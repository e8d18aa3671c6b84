// The application's handling of command calls, events and close requests, on a fake runtime.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/core/app_origin.hpp"
#include "platform/core/command_args.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;
using nlohmann::json;

namespace {

// Answers "ask" with the label of the calling window, so a test can see for which window the call
// was routed. Its single page script lets a test check that scripts reach the runtime.
Facility probe_facility() {
  Facility p{"dialog", nullptr, {}, {"// page script"}};
  p.commands["ask"] = [](App&, CommandCall& call) { call.reply.json(call.window); };
  return p;
}

// The listeners a delivery script names, as [[id, handler], …].
json delivered(const std::string& script) {
  // The argument is cut out between the first opening and the last closing parenthesis, so
  // parentheses inside a payload do not end it early.
  auto start = script.find('(') + 1;
  return json::parse(script.substr(start, script.rfind(')') - start));
}

}  // namespace

TEST(App, RoutesFacilityCommandsThroughTheGrantsAndTheRestToTheDispatcher) {
  // Returning false tells the app that the name is unknown here, which becomes the "not found"
  // error for Own_command; the match is therefore case-sensitive.
  TestApp t = make_test_app({probe_facility()}, [](App&, CommandCall& call) {
    if (call.command != "own_command") return false;
    call.reply.json("dispatched");
    return true;
  });
  struct Case {
    std::string command, window, origin, reply;
  };
  // The refusals differ by cause. Window "other" has no grant for ask, confirm is not in the
  // access control, and message gets past that but the probe has no such command. The updater
  // facility is not registered at all and gives the same text as message. own_command works from
  // "other" because commands without the plugin prefix do not pass through the window grants; the
  // origin check still applies to them.
  for (const Case& c : std::vector<Case>{
           {"plugin:dialog|ask", "main", "qel://localhost", "json:\"main\""},
           {"plugin:dialog|ask", "window-w0000000000000001", "qel://localhost", "json:\"window-w0000000000000001\""},
           {"plugin:dialog|ask", "other", "qel://localhost",
            "error:plugin:dialog|ask is not allowed for this page (window \"other\")"},
           {"plugin:dialog|confirm", "main", "qel://localhost",
            "error:plugin:dialog|confirm is not allowed by the access control"},
           {"plugin:dialog|message", "main", "qel://localhost",
            "error:plugin:dialog|message is not available in this program"},
           {"plugin:updater|download_and_install", "main", "qel://localhost",
            "error:plugin:updater|download_and_install is not available in this program"},
           {"own_command", "other", "qel://localhost", "json:\"dispatched\""},
           {"Own_command", "main", "qel://localhost", "error:command Own_command not found"},
           // A page of any other origin gets nothing, shell commands included.
           {"plugin:dialog|ask", "main", "https://example.org", "refused"},
           {"own_command", "main", "https://example.org", "refused"},
           {"own_command", "main", "", "refused"},
       })
    EXPECT_EQ(describe(t.call(c.command, {}, c.window, c.origin)->wait()), c.reply) << c.command << " " << c.window;
  EXPECT_EQ(t.runtime->page_scripts, std::vector<std::string>{"// page script"});
}

// Covers three ways a command can end without its own reply: a throw in the handler, a plain
// return, and a throw in a task that took over the call. Each must reach the page as an error, or
// the page would wait for good.
TEST(App, AHandlerThatThrowsOrForgetsToReplyStillAnswers) {
  Facility p{"dialog", nullptr, {}, {}};
  p.commands["ask"] = [](App&, CommandCall&) { throw std::runtime_error("broken"); };
  p.commands["open"] = [](App&, CommandCall&) {};
  p.commands["save"] = [](App& app, CommandCall& call) {
    // The call is moved into the task, so the reply handle outlives this handler and the handler's
    // return does not count as a missing reply.
    app.spawn_call(std::move(call), [](CommandCall&) { throw std::runtime_error("task failed"); });
  };
  TestApp t = make_test_app({std::move(p)});
  EXPECT_EQ(describe(t.call("plugin:dialog|ask")->wait()), "error:broken");
  EXPECT_EQ(describe(t.call("plugin:dialog|open")->wait()), "error:the command ended without a reply");
  EXPECT_EQ(describe(t.call("plugin:dialog|save")->wait()), "error:task failed");
}

TEST(App, AnEventReachesTheListenersRegisteredWhenItIsSentAndNoneLater) {
  TestApp t = make_test_app({}, nullptr, {"main", "window-w1"});
  // Gives "json:<id>" for an accepted listener. Ids count up across windows, so the four
  // registrations below get 1 to 4, and the deliveries pair each id with its handler number.
  auto listen = [&](std::string window, json target, int handler) {
    return describe(t.call("plugin:event|listen", {{"event", "t:ping"}, {"target", target}, {"handler", handler}},
                           window)->wait());
  };
  EXPECT_EQ(listen("main", {{"kind", "WebviewWindow"}, {"label", "main"}}, 11), "json:1");
  EXPECT_EQ(listen("main", {{"kind", "Any"}}, 12), "json:2");
  EXPECT_EQ(listen("window-w1", {{"kind", "WebviewWindow"}, {"label", "window-w1"}}, 21), "json:3");

  // Sent from a worker thread, as the update service sends: it arrives on the main thread.
  std::thread([&] { t.app->emit_to("window-w1", "t:ping", "p1"); }).join();
  // The join has ended, so the sending is complete, yet no script has run: the delivery waits in
  // the runtime's queue until this thread runs it.
  EXPECT_TRUE(t.runtime->scripts_run.empty());
  EXPECT_EQ(listen("window-w1", {{"kind", "Any"}}, 22), "json:4");  // subscribed after the sending
  t.runtime->run_posted(1);

  ASSERT_EQ(t.runtime->scripts_run.size(), 2u);
  // Listener 1 is bound to window main and does not match an event for window-w1. Listener 2 has
  // the target Any, so main's page gets a script that names just the pair [2, 12].
  EXPECT_EQ(t.runtime->scripts_run[0].first, "main");
  EXPECT_EQ(delivered(t.runtime->scripts_run[0].second),
            json({{"event", "t:ping"}, {"payload", "p1"}, {"listeners", {{2, 12}}}}));
  EXPECT_EQ(t.runtime->scripts_run[1].first, "window-w1");
  // Listener 4 existed before the script ran but not when the event was sent, so the list holds 3
  // alone.
  EXPECT_EQ(delivered(t.runtime->scripts_run[1].second)["listeners"], json({{3, 21}}));

  t.runtime->scripts_run.clear();
  // Sent from the main thread, this is delivered without a turn of the queue. It goes to bound and
  // Any listeners alike, so each window's script now names both of its listeners.
  t.app->emit_all("t:ping", nullptr);
  ASSERT_EQ(t.runtime->scripts_run.size(), 2u);
  EXPECT_EQ(delivered(t.runtime->scripts_run[0].second)["listeners"], json({{1, 11}, {2, 12}}));
  EXPECT_EQ(delivered(t.runtime->scripts_run[1].second)["listeners"], json({{3, 21}, {4, 22}}));
}

TEST(App, APageListensOnlyToItsOwnWindowAndWithAValidName) {
  TestApp t = make_test_app({}, nullptr, {"main", "window-w1"});
  auto listen = [&](json args) { return describe(t.call("plugin:event|listen", args)->wait()); };
  // The call comes from main and names window-w1 as target, so it is refused although that window
  // exists.
  EXPECT_EQ(listen({{"event", "t:e"}, {"target", {{"kind", "WebviewWindow"}, {"label", "window-w1"}}}, {"handler", 1}}),
            "error:a page can listen only to its own window's events, not to window \"window-w1\"");
  EXPECT_NE(listen({{"event", "t e"}, {"target", {{"kind", "Any"}}}, {"handler", 1}}).find("invalid args `event`"),
            std::string::npos);
  EXPECT_NE(listen({{"event", "t:e"}, {"target", {{"kind", "Window"}}}, {"handler", 1}}).find("invalid args `target`"),
            std::string::npos);
  EXPECT_NE(listen({{"event", "t:e"}, {"target", {{"kind", "Any"}}}, {"handler", -1}}).find("invalid args `handler`"),
            std::string::npos);
  // None of the four refused calls may have left a listener behind.
  EXPECT_TRUE(t.app->events().route("t:e", std::nullopt).empty());
}

TEST(App, ACloseRequestIsHeldOnlyWhileTheWindowsPageListensForIt) {
  TestApp t = make_test_app({}, nullptr, {"main", "window-w1"});
  // Registers the window's own page for its close request; the calling window and the target label
  // have to be the same, or the listen is refused.
  auto close_listener = [&](std::string window) {
    return t.call("plugin:event|listen",
                  {{"event", "window:close-requested"},
                   {"target", {{"kind", "WebviewWindow"}, {"label", window}}},
                   {"handler", 5}},
                  window)->wait();
  };
  ASSERT_EQ(describe(close_listener("main")), "json:1");

  // True means the close is held: the page has been sent the event and has to decide. For
  // window-w1, which has no listener, the answer is false and the close goes ahead.
  EXPECT_TRUE(t.app->close_requested("main"));
  ASSERT_EQ(t.runtime->scripts_run.size(), 1u);
  EXPECT_EQ(t.runtime->scripts_run[0].first, "main");
  EXPECT_EQ(delivered(t.runtime->scripts_run[0].second)["event"], "window:close-requested");
  EXPECT_FALSE(t.app->close_requested("window-w1"));

  t.app->page_reset("main");  // a reloaded or crashed page holds nothing
  EXPECT_FALSE(t.app->close_requested("main"));

  // The reset dropped listener 1, so the page must listen again, and it gets the new id 2 rather
  // than the old one.
  ASSERT_EQ(describe(close_listener("main")), "json:2");
  // The destroyed event clears the window's listeners as a reset does; otherwise a later window
  // with the same label would have its close held by a page that is gone.
  t.app->run_event(RunEvent{RunEvent::Kind::destroyed, "main"});
  EXPECT_FALSE(t.app->close_requested("main"));
}

TEST(App, AWindowCommandActsOnlyOnTheCallingWindow) {
  TestApp t = make_test_app({}, nullptr, {"main", "window-w1"});
  // The label argument matches the calling window, main, so the command reaches the runtime.
  EXPECT_EQ(describe(t.call("plugin:window|set_title", {{"label", "main"}, {"value", "QEL Studio 0.5.3"}})->wait()),
            "json:null");
  EXPECT_EQ(t.runtime->titles["main"], "QEL Studio 0.5.3");
  EXPECT_EQ(describe(t.call("plugin:window|outer_position", {{"label", "main"}})->wait()), "json:{\"x\":100,\"y\":50}");

  const std::string refused = "error:a window's page can act only on its own window, not on \"main\"";
  // These calls come from window-w1 but name main. Reading the position is refused just like
  // changing the title or destroying the window.
  EXPECT_EQ(describe(t.call("plugin:window|destroy", {{"label", "main"}}, "window-w1")->wait()), refused);
  EXPECT_EQ(describe(t.call("plugin:window|set_title", {{"label", "main"}, {"value", "x"}}, "window-w1")->wait()),
            refused);
  EXPECT_EQ(describe(t.call("plugin:window|outer_position", {{"label", "main"}}, "window-w1")->wait()), refused);
  // The refusal has to come before the runtime is touched, not merely show in the reply.
  EXPECT_TRUE(t.runtime->destroyed.empty());

  EXPECT_EQ(describe(t.call("plugin:window|destroy", {{"label", "window-w1"}}, "window-w1")->wait()), "json:null");
  EXPECT_EQ(t.runtime->destroyed, std::vector<std::string>{"window-w1"});
}

TEST(App, TheRunEventCallbackSeesEveryCloseRequestAlsoAHeldOne) {
  TestApp t = make_test_app({}, nullptr, {});  // running makes "main"
  std::vector<std::string> seen;
  // The listener is registered before the window "main" exists, since running creates it; the
  // close requests below are held because of it.
  t.call("plugin:event|listen",
         {{"event", "window:close-requested"}, {"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}, {"handler", 1}})
      ->wait();
  // App::run installs the callback; the loop of the fake runtime returns at once.
  t.app->run([&](App&, const RunEvent& e) {
    // Two routes are tried: one asks the app directly, the other goes through the runtime as a
    // window's own close would. Both are held, and both must still show up as a close_requested
    // event, hence two entries in seen.
    if (e.kind == RunEvent::Kind::ready) {
      EXPECT_TRUE(t.app->close_requested("main"));
      EXPECT_TRUE(t.runtime->request_close("main"));
    }
    if (e.kind == RunEvent::Kind::close_requested) seen.push_back(e.label);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"main", "main"}));
  EXPECT_TRUE(t.runtime->has_window("main"));
}

// Tearing down the app has to drop the posted main-thread tasks before it waits for its workers.
// This thread is the main thread, so a worker waiting on such a task would otherwise block the
// teardown forever.
TEST(AppTeardown, EndsWithoutWaitingOnTasksThatWaitForTheMainThreadAndDropsTasksNotStarted) {
  TestApp t = make_test_app();
  std::atomic<bool> started{false}, released{false};
  t.app->tasks().spawn([&] {
    // A hand-off to the main thread: the posted task alone owns the promise.
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> done = promise->get_future();
    // Moving the pointer leaves the posted task as the promise's owner. When the runtime discards
    // the task unrun, the promise is destroyed and done.get() throws future_error for a broken
    // promise, which ends the wait.
    t.app->runtime().post([p = std::move(promise)] { p->set_value(); });
    // Set after the post, so the test goes on to the teardown with the hand-off already queued.
    started = true;
    try {
      done.get();
    } catch (const std::future_error&) {
      released = true;
    }
  });
  while (!started) std::this_thread::yield();
  // The other workers are busy, so the call below waits in the queue.
  for (int i = 0; i < 3; ++i) t.app->tasks().spawn([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  // The box is shared with the reply's sink, so it can still be read after the app is gone.
  auto reply = std::make_shared<ReplyBox>();
  {
    // The call is moved into the task and the scope then ends, so the test keeps no reply handle
    // of its own. Dropping the queued task is what must produce the answer.
    CommandCall call;
    call.reply = ReplyHandle(reply->sink());
    t.app->spawn_call(std::move(call), [](CommandCall& c) { c.reply.json("late"); });
  }
  // At this point one worker waits for the main thread, three sleep and one call is still queued.
  t.app.reset();
  EXPECT_TRUE(released);
  // The text "late" here would mean that the teardown had run the queued task instead of dropping
  // it.
  EXPECT_EQ(describe(reply->wait()), "error:the command ended without a reply");
}

TEST(App, QuitAsksEveryWindowToCloseSoThatAListeningPageKeepsItsWindow) {
  TestApp t = make_test_app({}, nullptr, {"main", "window-w1", "window-w2"});
  ASSERT_EQ(describe(t.call("plugin:event|listen",
                            {{"event", "window:close-requested"},
                             {"target", {{"kind", "WebviewWindow"}, {"label", "window-w1"}}},
                             {"handler", 5}},
                            "window-w1")
                         ->wait()),
            "json:1");
  // Quitting goes through the same close request as a single window, so a page with unsaved work
  // can keep its window.
  t.app->quit_requested();
  EXPECT_EQ(t.runtime->close_requests, (std::vector<std::string>{"main", "window-w1", "window-w2"}));
  // main and window-w2 have no listener and are destroyed; the request for window-w1 is held and
  // its window stays.
  EXPECT_EQ(t.runtime->destroyed, (std::vector<std::string>{"main", "window-w2"}));
  EXPECT_EQ(t.runtime->window_labels(), std::vector<std::string>{"window-w1"});
}

TEST(App, AHeldCloseIsWatchedUntilThePageMakesACall) {
  TestApp t = make_test_app({probe_facility()}, nullptr, {"main", "window-w1"});
  for (const std::string window : {"main", "window-w1"})
    ASSERT_NE(describe(t.call("plugin:event|listen",
                              {{"event", "window:close-requested"},
                               {"target", {{"kind", "WebviewWindow"}, {"label", window}}},
                               {"handler", 5}},
                              window)
                           ->wait()),
              "none");
  ASSERT_TRUE(t.app->close_requested("main"));
  ASSERT_TRUE(t.app->close_requested("window-w1"));
  // Each held close starts one timer, which later checks whether the page has shown a sign of
  // life.
  ASSERT_EQ(t.runtime->timers.size(), 2u);

  // main's page calls through the intake, which hands the call on to the commands.
  auto box = std::make_shared<ReplyBox>();
  CommandCall call = call_of("plugin:dialog|ask");
  call.window = "main";
  call.origin = kAppOrigin;
  call.reply = ReplyHandle(box->sink());
  // The reader returns 0 at once, which stands for a request with an empty body.
  t.app->receive(std::move(call), [](char*, std::size_t) { return 0L; });
  // The intake has only posted the command; this turn of the main thread runs it and fills the
  // box.
  t.runtime->run_posted(1);
  EXPECT_EQ(describe(box->wait()), "json:\"main\"");

  // The list is taken out before the timers run, so a timer that adds another does not disturb the
  // loop.
  for (auto& timer : std::exchange(t.runtime->timers, {})) timer();
  // Both timers fired, but main has made a call since its close was held, so just window-w1 is
  // probed.
  ASSERT_EQ(t.runtime->probes.size(), 1u);
  EXPECT_EQ(t.runtime->probes[0].first, "window-w1");
}

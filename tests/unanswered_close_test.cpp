// The watch of close requests that a page does not answer, on a fake runtime.
#include <gtest/gtest.h>

#include "platform/core/unanswered_close.hpp"
#include "tests/fake_app.hpp"
#include "tests/runtime_host_stub.hpp"

using namespace qel;
using namespace qel::testing;

namespace {

// The watch on a fake runtime that keeps timers, probes and dialogs until a test fires them by
// hand. They stay in their lists after firing, so an index names the same timer throughout a test
// and a count shows how many were ever set. The watch sits in an optional so that a test can
// destroy it while the runtime still holds its callbacks.
struct Watched {
  RuntimeHostStub host;
  FakeRuntime runtime;
  std::optional<UnansweredCloses> closes;

  Watched() {
    runtime.set_host(host);
    for (const char* label : {"main", "window-w1"}) runtime.add_window(label);
    runtime.titles["main"] = "Order.qel";
    closes.emplace(runtime);
  }
  // Runs the timer set `index`-th, as its delay has passed.
  void pass(std::size_t index) { runtime.timers.at(index)(); }
  void answer_probe(std::size_t index, bool responds) { runtime.probes.at(index).second(responds); }
  // Answers the latest question by button position: 0 is "Close Anyway" and 1 is "Wait".
  void answer_question(int button) { runtime.dialog_answers.back()(DialogAnswer{{}, button}); }
};

}  // namespace

// Follows one request through its stages. The first timer is the grace; when it passes, the page
// is probed and a second timer bounds the probe. When that passes too, the question is put, and
// its first button destroys the window. A probe result arriving after the question must not open a
// second one.
TEST(UnansweredCloses, WaitTheGraceThenProbeThenAskWhetherToCloseAnyway) {
  Watched w;
  w.closes->requested("main");
  ASSERT_EQ(w.runtime.timer_delays, std::vector<std::chrono::milliseconds>{kCloseAnswerGrace});
  EXPECT_TRUE(w.runtime.probes.empty());

  w.pass(0);
  ASSERT_EQ(w.runtime.probes.size(), 1u);
  EXPECT_EQ(w.runtime.probes[0].first, "main");
  ASSERT_EQ(w.runtime.timer_delays.size(), 2u);
  EXPECT_EQ(w.runtime.timer_delays[1], kProbeAnswerTime);
  EXPECT_TRUE(w.runtime.dialogs.empty());

  w.pass(1);  // the probe did not come back
  ASSERT_EQ(w.runtime.dialogs.size(), 1u);
  const DialogRequest& question = w.runtime.dialogs[0];
  EXPECT_EQ(question.kind, DialogRequest::Kind::ask);
  EXPECT_EQ(question.window, "main");
  EXPECT_EQ(question.title, "Not Responding");
  EXPECT_EQ(question.message,
            "\"Order.qel\" is not responding.\n\nClose it anyway? Its unsaved changes cannot be saved while it does not "
            "respond.");
  EXPECT_EQ(question.level, DialogRequest::Level::warning);
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Close Anyway", "Wait"}));

  w.answer_probe(0, false);  // late news changes nothing
  EXPECT_EQ(w.runtime.dialogs.size(), 1u);
  w.answer_question(0);
  EXPECT_EQ(w.runtime.destroyed, std::vector<std::string>{"main"});
}

// A probe that reports failure leads to the question without waiting for the second timer. That
// timer still fires later and has to find nothing left to do. The count stays at two, grace and
// probe, because a request made while the question is up sets no new timer.
TEST(UnansweredCloses, AskAtOnceAboutAPageKnownNotToRespondAndOnlyOnce) {
  Watched w;
  w.closes->requested("main");
  w.pass(0);
  w.answer_probe(0, false);
  ASSERT_EQ(w.runtime.dialogs.size(), 1u);
  w.pass(1);
  w.closes->requested("main");  // asked already: the question stands
  EXPECT_EQ(w.runtime.dialogs.size(), 1u);
  EXPECT_EQ(w.runtime.timers.size(), 2u);
}

// Any sign of life ends the watch, and the application's own handling of the request takes over.
// Timers already set still fire in these rows, so they must recognise that their watch has ended.
// One more timer after a new request shows that no old watch is left to block it.
TEST(UnansweredCloses, LeaveAPageThatRunsTheProbeOrMakesACallToDealWithTheRequest) {
  struct Case {
    const char* name;
    std::function<void(Watched&)> answer;
  };
  const Case cases[] = {
      {"answers the probe", [](Watched& w) { w.pass(0), w.answer_probe(0, true), w.pass(1); }},
      {"calls during the grace", [](Watched& w) { w.closes->answered("main"), w.pass(0); }},
      {"calls during the probe", [](Watched& w) { w.pass(0), w.closes->answered("main"), w.pass(1); }},
  };
  for (const Case& c : cases) {
    Watched w;
    w.closes->requested("main");
    c.answer(w);
    EXPECT_TRUE(w.runtime.dialogs.empty()) << c.name;
    EXPECT_TRUE(w.runtime.destroyed.empty()) << c.name;
    const std::size_t timers = w.runtime.timers.size();
    w.closes->requested("main");  // the next request is watched anew
    EXPECT_EQ(w.runtime.timers.size(), timers + 1) << c.name;
  }
}

// Four requests set two timers: the second one for "main" joins the watch under way, and a label
// without a window is ignored. After "main" has answered, timer 0 does nothing, while timer 1
// probes window-w1 and sets timer 2, which leads to the question.
TEST(UnansweredCloses, WatchEachWindowOnItsOwnAndTheFirstRequestOfOne) {
  Watched w;
  w.closes->requested("main");
  w.closes->requested("main");
  w.closes->requested("window-w1");
  w.closes->requested("window-nobody");
  ASSERT_EQ(w.runtime.timers.size(), 2u);
  w.closes->answered("main");
  w.pass(0);
  w.pass(1);
  ASSERT_EQ(w.runtime.probes.size(), 1u);
  EXPECT_EQ(w.runtime.probes[0].first, "window-w1");
  w.pass(2);
  ASSERT_EQ(w.runtime.dialogs.size(), 1u);
  EXPECT_EQ(w.runtime.dialogs[0].window, "window-w1");
  EXPECT_NE(w.runtime.dialogs[0].message.find("\"\" is not responding"), std::string::npos);  // it has no title
}

// Choosing to wait ends the watch without touching the window. Timers 0 and 1 belong to the first
// request, so the new request brings the third.
TEST(UnansweredCloses, WaitKeepsTheWindowAndTheNextRequestIsWatchedAnew) {
  Watched w;
  w.closes->requested("main");
  w.pass(0);
  w.pass(1);
  w.answer_question(1);
  EXPECT_TRUE(w.runtime.destroyed.empty());
  EXPECT_TRUE(w.runtime.has_window("main"));
  w.closes->requested("main");
  EXPECT_EQ(w.runtime.timers.size(), 3u);
}

// Timer 0 is the grace of window-w1, and timers 1 and 2 are the grace and probe time of "main".
// The destroyed list holds just the two removals made by the test itself, so the late "Close
// Anyway" added none. The fourth timer shows that the stale question does not hold back the new
// window.
TEST(UnansweredCloses, AWindowThatGoesIsNoLongerWatchedNorClosedByTheQuestion) {
  Watched w;
  // Gone during the grace: nothing is probed or asked.
  w.closes->requested("window-w1");
  w.runtime.destroy_window("window-w1");
  w.closes->stop("window-w1");
  w.pass(0);
  EXPECT_TRUE(w.runtime.probes.empty());

  // Gone while the question is up: its answer closes nothing, and a window of the same
  // label made later is watched from its first request.
  w.closes->requested("main");
  w.pass(1);
  w.pass(2);
  ASSERT_EQ(w.runtime.dialogs.size(), 1u);
  w.runtime.destroy_window("main");
  w.closes->stop("main");
  w.answer_question(0);
  EXPECT_EQ(w.runtime.destroyed, (std::vector<std::string>{"window-w1", "main"}));
  w.runtime.add_window("main");
  w.closes->requested("main");
  EXPECT_EQ(w.runtime.timers.size(), 4u);
}

// The order of firing leaves one callback of each kind open: timer 3 and probe 1 belong to "main",
// the question to window-w1. After the reset they still run, so they must detect that the watch is
// gone instead of reaching into it.
TEST(UnansweredCloses, TimersProbesAndAnswersThatComeAfterTheWatchHasGoneDoNothing) {
  Watched w;
  w.closes->requested("main");
  w.closes->requested("window-w1");
  w.pass(1);
  w.pass(2);  // window-w1 asked
  w.pass(0);  // main probed
  ASSERT_EQ(w.runtime.dialogs.size(), 1u);
  w.closes.reset();
  w.pass(3);
  w.answer_probe(1, false);
  w.answer_question(0);
  EXPECT_EQ(w.runtime.dialogs.size(), 1u);
  EXPECT_TRUE(w.runtime.destroyed.empty());
}

// What the runtime's base does with windows for every runtime, on a fake one: the table, the
// missing-window check and the teardown of a window that has gone.
#include <gtest/gtest.h>

#include "tests/fake_app.hpp"
#include "tests/runtime_host_stub.hpp"

using namespace qel;
using namespace qel::testing;

namespace {

WindowConfig window(std::string label) {
  WindowConfig config;
  config.label = std::move(label);
  return config;
}

}  // namespace

class RuntimeWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime.set_host(host);
    // Only creation and destruction are noted; other run events are dropped, so the expected lists
    // stay short and exact.
    host.on_event = [this](const RunEvent& event) {
      if (event.kind == RunEvent::Kind::created) events.push_back("created " + event.label);
      if (event.kind == RunEvent::Kind::destroyed) events.push_back("destroyed " + event.label);
    };
  }

  RuntimeHostStub host;
  FakeRuntime runtime;
  std::vector<std::string> events;  // "created main", "destroyed main", ...
};

// The fake logs what reaches its backend part, so empty logs prove that the shared check in the
// base stopped each call first.
TEST_F(RuntimeWindows, EveryCallAboutAMissingWindowAnswersOneTextAndReachesNoBackend) {
  runtime.add_window("main");
  const std::string missing = "window-w1";
  struct Case {
    const char* call;
    std::string error;
  };
  // All eight calls run while this table is being built, before the first expectation. A new call
  // that takes a label belongs here and, if the fake logs it, among the checks below.
  const Case cases[] = {
      {"set_title", runtime.set_title(missing, "Plan").error()},
      {"outer_position", runtime.outer_position(missing).error()},
      {"set_position", runtime.set_position(missing, {10, 10}).error()},
      {"focus_window", runtime.focus_window(missing).error()},
      {"destroy_window", runtime.destroy_window(missing).error()},
      {"request_close", runtime.request_close(missing).error()},
      {"window_geometry", runtime.window_geometry(missing).error()},
      {"set_window_geometry", runtime.set_window_geometry(missing, {}).error()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error, "no window \"window-w1\"") << c.call;
  // These three calls have no error to return: the title comes back empty, the script is dropped
  // and the probe's callback is never called.
  EXPECT_EQ(runtime.window_title(missing), "");
  runtime.evaluate_script(missing, "1");
  bool probed = false;
  runtime.probe_page(missing, [&](bool) { probed = true; });

  EXPECT_TRUE(runtime.titles.empty());
  EXPECT_TRUE(runtime.moves.empty());
  EXPECT_TRUE(runtime.focused.empty());
  EXPECT_TRUE(runtime.destroyed.empty());
  EXPECT_TRUE(runtime.close_requests.empty());
  EXPECT_TRUE(runtime.geometry.empty());
  EXPECT_TRUE(runtime.scripts_run.empty());
  EXPECT_TRUE(runtime.probes.empty());
  EXPECT_FALSE(probed);
  EXPECT_EQ(runtime.window_labels(), std::vector<std::string>{"main"});
}

TEST_F(RuntimeWindows, AWindowIsReportedCreatedOnceAndItsLabelIsNotMadeTwice) {
  ASSERT_TRUE(runtime.create_window(window("main")));
  auto again = runtime.create_window(window("main"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "a window labelled \"main\" already exists");
  // Makes the backend refuse the next window. Its text is passed on unchanged, and the failed
  // window is neither listed nor reported as created.
  runtime.fail_create_window = "no display";
  EXPECT_EQ(runtime.create_window(window("window-w1")).error(), "no display");

  EXPECT_EQ(runtime.created.size(), 1u);
  EXPECT_EQ(events, std::vector<std::string>{"created main"});
  EXPECT_EQ(runtime.window_labels(), std::vector<std::string>{"main"});
}

TEST_F(RuntimeWindows, AWindowThatGoesIsForgottenAndReportedAndTheLoopEndsAfterTheLastOne) {
  runtime.run_loop();  // no window: the loop does not run
  EXPECT_EQ(runtime.loop_ends, 0);

  runtime.add_window("main");
  runtime.add_window("window-w1");
  // Starts at -1 so that the check for 0 also fails if the loop never ran the callback.
  int ends_after_first = -1;
  // Runs inside the loop, where losing the last window ends it. The count is taken between the two
  // removals to show that the first one, with "main" still open, ends nothing.
  runtime.in_loop = [&] {
    runtime.destroy_window("window-w1");
    ends_after_first = runtime.loop_ends;
    runtime.destroy_window("main");
  };
  runtime.run_loop();
  EXPECT_EQ(ends_after_first, 0);
  EXPECT_EQ(runtime.loop_ends, 1);
  // No "created" entries appear, because add_window puts a window in place without reporting it.
  EXPECT_EQ(events, (std::vector<std::string>{"destroyed window-w1", "destroyed main"}));
  EXPECT_FALSE(runtime.has_window("main"));
  // The window has already left the table, so a second removal is an error and not a silent
  // success.
  EXPECT_FALSE(runtime.destroy_window("main"));

  // Outside the loop the last window going ends nothing.
  runtime.add_window("main");
  // The count stays at 1 from the earlier run, although this removal empties the table again.
  runtime.destroy_window("main");
  EXPECT_EQ(runtime.loop_ends, 1);
}

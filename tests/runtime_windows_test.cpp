// What the runtime's base does with windows for every runtime, on a fake one: the table, the
// missing-window check and the teardown of a window that has gone.
#include <gtest/gtest.h>

#include "tests/fake_app.hpp"
#include "tests/runtime_host_stub.hpp"

using namespace qel;
using namespace qel::testing;

namespace {

struct Windows {
  RuntimeHostStub host;
  FakeRuntime runtime;
  std::vector<std::string> events;  // "created main", "destroyed main", ...

  Windows() {
    runtime.set_host(host);
    host.on_event = [this](const RunEvent& event) {
      if (event.kind == RunEvent::Kind::created) events.push_back("created " + event.label);
      if (event.kind == RunEvent::Kind::destroyed) events.push_back("destroyed " + event.label);
    };
  }
};

WindowConfig window(std::string label) {
  WindowConfig config;
  config.label = std::move(label);
  return config;
}

}  // namespace

TEST(RuntimeWindows, EveryCallAboutAMissingWindowAnswersOneTextAndReachesNoBackend) {
  Windows w;
  w.runtime.add_window("main");
  const std::string missing = "window-w1";
  struct Case {
    const char* call;
    std::string error;
  };
  const Case cases[] = {
      {"set_title", w.runtime.set_title(missing, "Plan").error()},
      {"outer_position", w.runtime.outer_position(missing).error()},
      {"set_position", w.runtime.set_position(missing, {10, 10}).error()},
      {"focus_window", w.runtime.focus_window(missing).error()},
      {"destroy_window", w.runtime.destroy_window(missing).error()},
      {"request_close", w.runtime.request_close(missing).error()},
      {"window_geometry", w.runtime.window_geometry(missing).error()},
      {"set_window_geometry", w.runtime.set_window_geometry(missing, {}).error()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error, "no window \"window-w1\"") << c.call;
  EXPECT_EQ(w.runtime.window_title(missing), "");
  w.runtime.evaluate_script(missing, "1");
  bool probed = false;
  w.runtime.probe_page(missing, [&](bool) { probed = true; });

  EXPECT_TRUE(w.runtime.titles.empty());
  EXPECT_TRUE(w.runtime.moves.empty());
  EXPECT_TRUE(w.runtime.focused.empty());
  EXPECT_TRUE(w.runtime.destroyed.empty());
  EXPECT_TRUE(w.runtime.close_requests.empty());
  EXPECT_TRUE(w.runtime.geometry.empty());
  EXPECT_TRUE(w.runtime.scripts_run.empty());
  EXPECT_TRUE(w.runtime.probes.empty());
  EXPECT_FALSE(probed);
  EXPECT_EQ(w.runtime.window_labels(), std::vector<std::string>{"main"});
}

TEST(RuntimeWindows, AWindowIsReportedCreatedOnceAndItsLabelIsNotMadeTwice) {
  Windows w;
  ASSERT_TRUE(w.runtime.create_window(window("main")));
  auto again = w.runtime.create_window(window("main"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "a window labelled \"main\" already exists");
  w.runtime.fail_create_window = "no display";
  EXPECT_EQ(w.runtime.create_window(window("window-w1")).error(), "no display");

  EXPECT_EQ(w.runtime.created.size(), 1u);
  EXPECT_EQ(w.events, std::vector<std::string>{"created main"});
  EXPECT_EQ(w.runtime.window_labels(), std::vector<std::string>{"main"});
}

TEST(RuntimeWindows, AWindowThatGoesIsForgottenAndReportedAndTheLoopEndsAfterTheLastOne) {
  Windows w;
  w.runtime.run_loop();  // no window: the loop does not run
  EXPECT_EQ(w.runtime.loop_ends, 0);

  w.runtime.add_window("main");
  w.runtime.add_window("window-w1");
  int ends_after_first = -1;
  w.runtime.in_loop = [&] {
    w.runtime.destroy_window("window-w1");
    ends_after_first = w.runtime.loop_ends;
    w.runtime.destroy_window("main");
  };
  w.runtime.run_loop();
  EXPECT_EQ(ends_after_first, 0);
  EXPECT_EQ(w.runtime.loop_ends, 1);
  EXPECT_EQ(w.events, (std::vector<std::string>{"destroyed window-w1", "destroyed main"}));
  EXPECT_FALSE(w.runtime.has_window("main"));
  EXPECT_FALSE(w.runtime.destroy_window("main"));

  // Outside the loop the last window going ends nothing.
  w.runtime.add_window("main");
  w.runtime.destroy_window("main");
  EXPECT_EQ(w.runtime.loop_ends, 1);
}

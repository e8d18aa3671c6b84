/*
 * Covers reading this process's raw arguments, spawning a detached program, and the restart
 * command on a fake application. The restart tests share RestartFixture, whose process facility
 * records each start instead of making it. Control runs from the command to a close request per
 * window, then to the last window going, the exit event and finally the steps taken after the end.
 * A start may show up only in that last stage, so the tests check the list before and after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/process_arguments.hpp"
#include "platform/core/detached_spawn.hpp"
#include "platform/facilities/process/process_facility.hpp"
#include "platform/facilities/process/process_restart.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
namespace fs = std::filesystem;

TEST(ProcessRestart, ReadsTheRawArgumentsOfThisProcess) {
  auto arguments = raw_process_arguments();
  ASSERT_FALSE(arguments.empty());
  // Tied to the name of the test binary; only the file name is compared, so the directory it was
  // launched from does not matter.
  EXPECT_EQ(fs::path(arguments[0]).filename(), "qel_app_tests");
}

TEST(ProcessRestart, StartsTheProgramWithTheSameArgumentsUntouched) {
  // mkdtemp writes the chosen name over the X characters, so it needs this writable string and not
  // a literal.
  std::string pattern = (fs::temp_directory_path() / "qel-restart-XXXXXX").string();
  fs::path dir = mkdtemp(pattern.data());
  fs::path out = dir / "args";
  const std::string odd = std::string("bad\xFF") + "byte";
  // The shell sees the output path as $0 and the rest as $@. It writes to a .tmp file and renames
  // it, so the wait below never finds a half-written result.
  ASSERT_TRUE(spawn_detached("/bin/sh", {"sh", "-c", "printf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                                         out.string(), "two words", odd, ""}));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A detached child gives nothing to wait on, hence the polling. If the file has not come after
  // five seconds, the read yields an empty string and the comparison fails.
  while (!fs::exists(out) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // printf repeats its format for each argument, so the empty last one shows as a bare "|", giving
  // the double bar at the end.
  EXPECT_EQ(got, "two words|" + odd + "||");
  fs::remove_all(dir);

  auto failed = spawn_detached("/no/such/program", {"x"});
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("/no/such/program"), std::string::npos);
}

namespace {

// Two windows; the second one's page holds its close requests, as a page with unsaved
// changes does. Every new instance the restart would start is counted.
struct RestartFixture {
  // Must stay declared before t, whose initialiser copies this pointer into the facility's
  // callback.
  std::shared_ptr<std::vector<ProgramStart>> started = std::make_shared<std::vector<ProgramStart>>();
  qel::testing::TestApp t = qel::testing::make_test_app({process_facility([list = started](const ProgramStart& s) {
                                                 list->push_back(s);
                                                 return ok_status();
                                               })},
                                              nullptr, {"main", "window-w1"});
  RestartFixture() { t.app->events().listen("window-w1", std::string(kCloseRequestedEvent), ListenTarget::own_window, 7); }
  bool asked(const std::string& label) const {
    for (const auto& [window, script] : t.runtime->scripts_run)
      if (window == label && script.find(kCloseRequestedEvent) != std::string::npos) return true;
    return false;
  }
  // The loop ends, then the application is released.
  void loop_ends() {
    t.app->run_event(RunEvent{RunEvent::Kind::exit, {}});
    EXPECT_TRUE(started->empty()) << "nothing starts before the application is released";
    for (auto& step : t.app->take_after_end()) step();
  }
};

}  // namespace

TEST(ProcessRestart, AsksEveryWindowToCloseAndStartsAnewOnlyOnceTheLastHasGone) {
  RestartFixture f;
  EXPECT_EQ(qel::testing::describe(f.t.call("plugin:process|restart")->wait()), "json:null");
  EXPECT_EQ(f.t.runtime->close_requests, (std::vector<std::string>{"main", "window-w1"}));
  EXPECT_EQ(f.t.runtime->destroyed, std::vector<std::string>{"main"});  // nothing held it
  EXPECT_TRUE(f.asked("window-w1"));
  EXPECT_TRUE(f.started->empty()) << "not while a window is open";

  f.t.runtime->destroy_window("window-w1");  // its page's answer was "Don't Save"
  f.loop_ends();
  ASSERT_EQ(f.started->size(), 1u);
  EXPECT_EQ(fs::path(f.started->at(0).program).filename(), "qel_app_tests");
  EXPECT_EQ(f.started->at(0).arguments, raw_process_arguments());
}

// Differs from the test above in the second close request made before the window goes. That
// request shows the first one was answered with staying open, so the window's going no longer
// counts towards the restart.
TEST(ProcessRestart, AWindowThatKeptItsChangesCallsTheRestartOff) {
  RestartFixture f;
  f.t.call("plugin:process|restart")->wait();
  // Its page kept the window; later the user closes it after all.
  f.t.runtime->request_close("window-w1");
  f.t.runtime->destroy_window("window-w1");
  f.loop_ends();
  EXPECT_TRUE(f.started->empty());
}

TEST(ProcessRestart, WithoutARestartTheEndOfTheLoopStartsNothing) {
  RestartFixture f;
  f.t.runtime->request_close("main");
  f.loop_ends();
  EXPECT_TRUE(f.started->empty());
}

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/facilities/process/process_facility.hpp"
#include "platform/facilities/updater/pending_update.hpp"
#include "platform/facilities/updater/update_service.hpp"
#include "platform/facilities/updater/updater_config.hpp"
#include "src/shell/dispatcher.hpp"
#include "src/shell/records.hpp"
#include "tests/fake_app.hpp"
#include "tests/temp_files.hpp"

using namespace qel;
using namespace qel::testing;
namespace fs = std::filesystem;

namespace {

// "Relaunch" on the fake runtime with two windows: "main" lets its close request pass, the
// page of "window-w1" holds it as a page with unsaved changes does. The downloaded package is
// a shell, which the relaunch starts with "-c" so that it leaves a mark.
struct Relaunch {
  TempDir dir;
  fs::path exe = dir.path() / "qel-studio";
  fs::path mark = dir.path() / "relaunched";
  std::vector<std::uint8_t> package = read_bytes("/bin/sh");
  TestApp t = make_test_app({process_facility()}, &dispatch, {"main", "window-w1"});

  Relaunch() {
    write_text(exe, "running build");
    create_records(*t.app);
    updater::InstallInfo install{"QELStudio", {exe.string(), "-c", "echo relaunched > '" + mark.string() + "'"}, exe, {}};
    t.app->manage<updater::UpdaterConfig>(
        updater::UpdaterConfig{{}, *parse_semver("0.5.3"), updater::running_target(), install});
    store(package);
    t.app->events().listen("window-w1", std::string(kCloseRequestedEvent), ListenTarget::own_window, 7);
  }

  void store(std::vector<std::uint8_t> bytes) {
    updater::UpdateRecord record{.version = "0.6.0"};
    record.install = t.app->state<updater::UpdaterConfig>()->install;
    t.app->state<PendingUpdate>()->store({std::move(record), std::move(bytes)});
  }
  bool pending() {
    PendingUpdate& record = *t.app->state<PendingUpdate>();
    auto update = record.take();
    if (!update) return false;
    record.store(std::move(*update));
    return true;
  }
  std::string relaunch() { return describe(t.call("install_update", nlohmann::json::object(), "window-w1")->wait()); }
  int questions(const std::string& label) const {
    int asked = 0;
    for (const auto& [window, script] : t.runtime->scripts_run)
      if (window == label && script.find(kCloseRequestedEvent) != std::string::npos) ++asked;
    return asked;
  }
  bool installed() { return read_bytes(exe) == package; }
  // The loop ends with every window gone; the application is released, then the process ends.
  void process_ends() {
    t.app->run_event(RunEvent{RunEvent::Kind::exit, {}});
    std::vector<std::function<void()>> after_end = t.app->take_after_end();
    EXPECT_FALSE(fs::exists(mark)) << "the new instance starts only after the application is released";
    t.app.reset();
    for (auto& step : after_end) step();
  }
  // Waits up to `wait` for the mark of the new program.
  bool relaunched(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!fs::exists(mark) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(mark);
  }
};

}  // namespace

TEST(UpdateRelaunch, AWindowWithUnsavedChangesAsksAndDontSaveThenInstallsAndStartsTheNewProgram) {
  Relaunch r;
  EXPECT_EQ(r.relaunch(), "json:null");
  EXPECT_EQ(r.t.runtime->close_requests, (std::vector<std::string>{"main", "window-w1"}));
  EXPECT_EQ(r.t.runtime->destroyed, std::vector<std::string>{"main"});
  EXPECT_EQ(r.questions("window-w1"), 1);
  EXPECT_EQ(read_text(r.exe), "running build") << "nothing is installed while a window asks";
  EXPECT_TRUE(r.pending());

  r.t.runtime->destroy_window("window-w1");  // "Don't Save"
  r.process_ends();
  EXPECT_TRUE(r.installed());
  EXPECT_TRUE(r.relaunched());
}

TEST(UpdateRelaunch, AWindowThatKeepsItsChangesInstallsNothingAndTheUpdateStaysForALaterRelaunch) {
  struct Case {
    const char* then;
    bool relaunch_again;  // else the user closes the window later on their own
  };
  for (const Case& c : {Case{"Relaunch again, then Don't Save", true}, Case{"closed by the user later", false}}) {
    Relaunch r;
    EXPECT_EQ(r.relaunch(), "json:null");
    // "Save", and the save dialog cancelled: the window stays open with its changes.
    EXPECT_EQ(read_text(r.exe), "running build") << c.then;
    EXPECT_TRUE(r.pending()) << c.then;

    if (c.relaunch_again) {
      EXPECT_EQ(r.relaunch(), "json:null");
      EXPECT_EQ(r.questions("window-w1"), 2) << c.then;
    } else {
      r.t.runtime->request_close("window-w1");
    }
    r.t.runtime->destroy_window("window-w1");
    r.process_ends();
    EXPECT_EQ(r.installed(), c.relaunch_again) << c.then;
    EXPECT_EQ(r.relaunched(c.relaunch_again ? std::chrono::seconds(5) : std::chrono::seconds(1)), c.relaunch_again) << c.then;
  }
}

TEST(UpdateRelaunch, NothingPendingOrAPackageThatCannotBeInstalledIsSaidAndNoWindowIsAsked) {
  Relaunch r;
  r.t.app->state<PendingUpdate>()->take();
  EXPECT_EQ(r.relaunch(), std::string("error:") + kNoPendingUpdate);

  r.store({0x4D, 0x5A});
  EXPECT_EQ(r.relaunch(), "error:invalid updater binary format");
  EXPECT_FALSE(r.pending()) << "a package that cannot be installed needs a new check";
  EXPECT_EQ(r.relaunch(), std::string("error:") + kNoPendingUpdate);

  EXPECT_TRUE(r.t.runtime->close_requests.empty());
  r.process_ends();
  EXPECT_EQ(read_text(r.exe), "running build");
  EXPECT_FALSE(r.relaunched(std::chrono::seconds(1)));
}

// What the install needs of the program's folder is checked before any window is asked to
// close: a folder that cannot take the new program is said to the page, every window stays,
// and the update stays pending for when the folder is fixed.
TEST(UpdateRelaunch, AProgramFolderThatCannotTakeTheUpdateIsSaidBeforeAnyWindowIsAsked) {
  Relaunch r;
  const fs::path moved = r.dir.path().string() + "-moved";
  fs::rename(r.dir.path(), moved);
  EXPECT_EQ(r.relaunch(), "error:failed to create a file in " + r.dir.path().string() + ": No such file or directory");
  EXPECT_TRUE(r.t.runtime->close_requests.empty());
  EXPECT_TRUE(r.t.runtime->destroyed.empty());
  EXPECT_TRUE(r.pending());
  fs::rename(moved, r.dir.path());
  EXPECT_EQ(r.relaunch(), "json:null");
  EXPECT_EQ(r.t.runtime->close_requests, (std::vector<std::string>{"main", "window-w1"}));
}

// An install that fails once every window has gone (nothing checked beforehand foresaw it)
// starts the program as it was, so that its window is back.
TEST(UpdateRelaunch, AnInstallThatFailsAfterTheWindowsHaveGoneStartsTheProgramAsItWas) {
  Relaunch r;
  write_bytes(r.exe, r.package);  // the running program, which the relaunch starts
  fs::permissions(r.exe, fs::perms::owner_all);
  EXPECT_EQ(r.relaunch(), "json:null");
  r.store({0x4D, 0x5A});  // what the install then finds it cannot take
  r.t.runtime->destroy_window("window-w1");
  r.process_ends();
  EXPECT_EQ(read_bytes(r.exe), r.package) << "nothing was replaced";
  EXPECT_TRUE(r.relaunched());
}

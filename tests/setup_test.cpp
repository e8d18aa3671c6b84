// The setup hook on a fake runtime: facilities, records, start-up document, update task and
// menu, in order, and the fatal path of a failing step.
#include <gtest/gtest.h>

#include "platform/core/user_folders.hpp"
#include "platform/facilities/updater/pending_update.hpp"
#include "platform/facilities/window-state/window_state_facility.hpp"
#include "platform/facilities/window-state/window_state_file.hpp"
#include "platform/facilities/window-state/window_state_keeper.hpp"
#include "src/commands/window_label.hpp"
#include "src/shell/records.hpp"
#include "src/shell/setup.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;

namespace {

// The names of the steps in the order they ran. The facilities and the update task hold it by
// reference, so it has to outlive the set-up that runs them.
struct Journal {
  std::vector<std::string> steps;
};

// Makes a facility whose start-up function notes its name before it may fail, so a refusing
// facility still appears in the journal. The function keeps its own copy of the name, since it
// runs after this call has returned.
Facility facility(Journal& journal, std::string name, bool fails = false) {
  return Facility{name,
                [&journal, name, fails](App&) -> Status {
                  journal.steps.push_back(name);
                  if (fails) return Error{name + " refused"};
                  return ok_status();
                },
                {},
                {}};
}

// The facility that can fail stands in the middle: "process" missing from the journal then proves
// that set-up ended there.
SetupParts parts(Journal& journal, bool updater_fails = false) {
  return SetupParts{{facility(journal, "window-state"), facility(journal, "updater", updater_fails),
                     facility(journal, "process")},
                    [&journal](App& app) {
                      // The step's text depends on whether PendingUpdate is already there, so the
                      // journal also checks that the records exist before the update task starts.
                      journal.steps.push_back(app.state<PendingUpdate>() ? "update task" : "update task, no records");
                    }};
}

}  // namespace

// The journal covers the facilities and the update task; the records and the menu bar are checked
// by what they leave in the app and the runtime.
TEST(Setup, RegistersCreatesSpawnsAndBuildsTheMenuInOrder) {
  TestApp t = make_test_app();
  Journal journal;
  ASSERT_TRUE(run_setup(*t.app, parts(journal)));
  EXPECT_EQ(journal.steps, (std::vector<std::string>{"window-state", "updater", "process", "update task"}));
  EXPECT_TRUE(t.app->state<PendingUpdate>() && t.app->state<PendingXml>() && t.app->state<WindowFiles>() &&
              t.app->state<FileClaims>() &&
              t.app->state<WindowLabelCounter>());
  // Before any window has reported focus, "main" already counts as the last focused one.
  EXPECT_EQ(t.app->state<LastFocused>()->get(), "main");
  // The compiled configuration names no deep-link scheme: nothing waits for "main".
  EXPECT_EQ(t.app->state<PendingFiles>()->get("main"), std::nullopt);
  EXPECT_TRUE(t.runtime->menu_bar);
}

// The error names the facility around its own message. With the updater refusing, the journal ends
// at "updater", and neither the records nor the menu bar come into being.
TEST(Setup, AFailingFacilityEndsSetUpBeforeAnyRecordExists) {
  TestApp t = make_test_app();
  Journal journal;
  auto status = run_setup(*t.app, parts(journal, /*updater_fails=*/true));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "facility \"updater\" failed to initialize: updater refused");
  EXPECT_EQ(journal.steps, (std::vector<std::string>{"window-state", "updater"}));
  EXPECT_EQ(t.app->state<PendingUpdate>(), nullptr);
  EXPECT_EQ(t.app->state<LastFocused>(), nullptr);
  EXPECT_FALSE(t.runtime->menu_bar);
}

// The menu bar is built last, so its failure undoes nothing: the update task has already been
// started and the records remain. Its message is passed on without a prefix, unlike that of a
// facility.
TEST(Setup, AFailingMenuEndsSetUpAfterTheRecordsAndTheUpdateTask) {
  TestApp t = make_test_app();
  t.runtime->fail_menu_bar = "menu bar refused";
  Journal journal;
  auto status = run_setup(*t.app, parts(journal));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "menu bar refused");
  EXPECT_EQ(journal.steps.back(), "update task");
  EXPECT_NE(t.app->state<LastFocused>(), nullptr);
}

// Runs the real facility through setup_app. XDG_CONFIG_HOME is changed for the whole process, so
// it must be set before the app is made and put back at the end for the tests that follow.
TEST(Setup, TheWindowStateFacilityKeepsTheMainWindowsStateInTheConfigFolder) {
  // The facility reads the store when it starts: a folder of the test's own stands for the user's.
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied because a later setenv may invalidate the text that getenv pointed to.
  const std::string saved_config = saved ? saved : "";
  const std::filesystem::path config = ::testing::TempDir() + "setup-test-config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  TestApp t = make_test_app();
  ASSERT_TRUE(setup_app({window_state_facility()})(*t.app));
  const WindowStateKeeper* kept = t.app->state<WindowStateKeeper>();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->file(), window_state_file_path(user_folders().config, "studio.qel.qel-studio"));
  EXPECT_EQ(std::vector<std::string>(kept->labels().begin(), kept->labels().end()), std::vector<std::string>{"main"});
  // An unset variable is removed again rather than set to empty text, so the process ends up as it
  // began.
  if (saved)
    setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// The threadsafe style runs the test binary anew for the child process, which avoids forking with
// other threads alive. The hook's error must end the process with code 101, and the anchored
// pattern allows no other output on the error stream.
TEST(SetupDeathTest, AFailedSetUpIsFatalWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AppBuilder builder;
        builder.setup([](App& app) {
          Journal journal;
          return run_setup(app, parts(journal));
        });
        auto app = builder.build(build_app_context(interface_asset_table()), [](const AppContext&) {
          // The failure is planted where the runtime is made, since the builder creates the
          // runtime itself and the test gets no hold of it before the hook runs.
          auto fake = std::make_unique<FakeRuntime>();
          fake->fail_menu_bar = "the menu bar could not be built";
          return fake;
        });
        app.value()->run([](App&, const RunEvent&) {});
      },
      ::testing::ExitedWithCode(101),
      "^Failed to setup app: error encountered during setup hook: the menu bar could not be built\n$");
}

// The window-state keeper on plain GTK windows, through the runtime's geometry calls; needs
// a display (the test command runs under Xvfb, which has no window manager, so positions
// apply as asked).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include "platform/facilities/window-state/window_state_keeper.hpp"
#include "tests/gtk_pump.hpp"
#include "tests/plain_gtk_runtime.hpp"

using namespace qel;
using namespace qel::testing_gtk;
namespace fs = std::filesystem;

namespace {

// Gives each test its own state file, a fake runtime and a keeper wired to that runtime's events.
// A test usually calls keep(), then shown_window(), then track(), in that order, because the
// keeper must exist before it can track a label and the runtime must know the window behind that
// label.
class WindowStateKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    // mkdtemp writes the chosen name over the X characters, so it needs a string it can change.
    std::string pattern = (fs::temp_directory_path() / "qel-tracker-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    file_ = dir_ / "studio.qel.qel-studio" / kWindowStateFileName;
  }
  void TearDown() override {
    // The callback dereferences keeper_, so it is removed before the keeper goes; otherwise an
    // event from the windows destroyed below would reach an empty optional.
    runtime_.reports.on_event = nullptr;
    keeper_.reset();
    for (GtkWindow* w : windows_) gtk_widget_destroy(GTK_WIDGET(w));
    pump();
    // TearDown also runs after a skipped SetUp, when no folder was made and the path is still
    // empty.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  WindowStateKeeper& keep(const fs::path& file) {
    keeper_.emplace(runtime_, file);
    // The callback looks keeper_ up at each event, so it follows whichever keeper was emplaced
    // last.
    runtime_.reports.on_event = [this](const RunEvent& event) { keeper_->on_event(event); };
    return *keeper_;
  }
  GtkWindow* shown_window(const std::string& label) {
    GtkWindow* w = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(w, 640, 480);
    gtk_widget_show_all(GTK_WIDGET(w));
    runtime_.add(label, w);
    windows_.push_back(w);
    // Showing a window takes effect through the event loop, so the loop runs briefly before a test
    // reads or changes the geometry.
    pump(std::chrono::milliseconds(50));
    return w;
  }
  static std::array<gint, 4> geometry(GtkWindow* w) {
    gint x, y, width, height;
    gtk_window_get_position(w, &x, &y);
    gtk_window_get_size(w, &width, &height);
    return {x, y, width, height};
  }

  fs::path dir_, file_;
  PlainGtkRuntime runtime_;
  std::optional<WindowStateKeeper> keeper_;
  // TearDown destroys what is listed here. A test that destroys its window itself must clear the
  // list, or the window would be destroyed twice.
  std::vector<GtkWindow*> windows_;
};

}  // namespace

TEST_F(WindowStateKeeperTest, RestoresTheSavedSizeAndPositionAndNeverHidesTheWindow) {
  ASSERT_TRUE(save_window_states(file_, {{"main", {.x = 100, .y = 120, .width = 900, .height = 600,
                                                   .visible = false}}}));
  WindowStateKeeper& tracker = keep(file_);
  GtkWindow* w = shown_window("main");
  tracker.track("main");
  // Moves and resizes arrive with later events, so the test waits until all four numbers match at
  // once.
  EXPECT_TRUE(pump_until([&] { return geometry(w) == std::array<gint, 4>{100, 120, 900, 600}; }))
      << geometry(w)[0] << "," << geometry(w)[1] << " " << geometry(w)[2] << "x" << geometry(w)[3];
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(w)));
}

TEST_F(WindowStateKeeperTest, OnlyTheWindowOfTheSavedLabelIsRestored) {
  ASSERT_TRUE(save_window_states(file_, {{"main", {.x = 100, .y = 120, .width = 900, .height = 600}}}));
  WindowStateKeeper& tracker = keep(file_);
  GtkWindow* other = shown_window("window-w0000000000000000");
  tracker.track("window-w0000000000000000");
  pump(std::chrono::milliseconds(50));
  // The window keeps the 640 by 480 that shown_window() gave it, because the file has an entry for
  // another label only.
  EXPECT_EQ(geometry(other)[2], 640);
  EXPECT_EQ(geometry(other)[3], 480);
}

TEST_F(WindowStateKeeperTest, SavesChangesSoonAfterTheyHappenAndWhenTheWindowGoes) {
  WindowStateKeeper& tracker = keep(file_);
  GtkWindow* w = shown_window("main");
  tracker.track("main");
  gtk_window_move(w, 30, 40);
  gtk_window_resize(w, 1000, 700);
  // The save follows the change after a delay, so the file is polled until it holds the new size.
  ASSERT_TRUE(pump_until([&] {
    auto saved = load_window_states(file_).states;
    return saved.count("main") && saved["main"].width == 1000 && saved["main"].height == 700;
  }));
  WindowState saved = load_window_states(file_).states.at("main");
  EXPECT_EQ(saved.x, 30);
  EXPECT_EQ(saved.y, 40);
  EXPECT_FALSE(saved.maximized);
  EXPECT_TRUE(saved.decorated);

  // This change is followed at once by the destruction, so it can reach the file only if the
  // keeper writes when the window goes.
  gtk_window_set_decorated(w, FALSE);
  gtk_widget_destroy(GTK_WIDGET(w));
  windows_.clear();
  pump();
  saved = load_window_states(file_).states.at("main");  // written at once, no delay
  EXPECT_FALSE(saved.decorated);
  EXPECT_EQ(saved.width, 1000);
  // A window that is gone is still recorded as visible.
  EXPECT_TRUE(saved.visible);
}

TEST_F(WindowStateKeeperTest, ASizeOrPositionThatDoesNotFitTheScreenIsNotRestored) {
  ASSERT_TRUE(save_window_states(file_, {{"main", {.x = 5000, .y = 4000, .width = 60000, .height = 60000}}}));
  WindowStateKeeper& tracker = keep(file_);
  GtkWindow* w = shown_window("main");
  // The reference is measured, not assumed, since the refused restore must leave position and size
  // as they were.
  const auto before = geometry(w);
  tracker.track("main");
  pump(std::chrono::milliseconds(100));
  EXPECT_EQ(geometry(w), before);

  // What is saved back is the size the window has, not the one it was refused.
  gtk_widget_destroy(GTK_WIDGET(w));
  windows_.clear();
  pump();
  WindowState saved = load_window_states(file_).states.at("main");
  EXPECT_EQ(saved.width, before[2]);
  EXPECT_EQ(saved.height, before[3]);
}

TEST_F(WindowStateKeeperTest, AnUnreadableFileIsKeptBeforeItIsWrittenAnew) {
  // The JSON breaks off after "width", so it cannot be parsed and must survive as a backup.
  const std::string garbage = "{\"main\": {\"x\": 1, \"width\": ";
  fs::create_directories(file_.parent_path());
  g_file_set_contents(file_.c_str(), garbage.c_str(), static_cast<gssize>(garbage.size()), nullptr);
  {
    WindowStateKeeper& tracker = keep(file_);
    GtkWindow* w = shown_window("main");
    tracker.track("main");
    gtk_window_resize(w, 700, 520);
    // The broken text loads as no states, so an entry for "main" proves that the file has been
    // rewritten.
    ASSERT_TRUE(pump_until([&] { return load_window_states(file_).states.count("main") > 0; }));
  }
  gchar* kept = nullptr;
  ASSERT_TRUE(g_file_get_contents(window_state_backup_path(file_).c_str(), &kept, nullptr, nullptr));
  EXPECT_EQ(std::string(kept), garbage);
  g_free(kept);
  EXPECT_TRUE(load_window_states(file_).understood);
}

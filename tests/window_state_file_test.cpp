#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/atomic_file_write.hpp"
#include "platform/plugins/window-state/window_state_file.hpp"
#include "platform/plugins/window-state/window_state_restore.hpp"

using namespace qel;
namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qel-window-state-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

const WindowState kMain{.x = 40, .y = -20, .width = 1280, .height = 800, .maximized = true, .decorated = false};

}  // namespace

TEST(WindowStateFile, LivesUnderTheIdentifiersConfigFolder) {
  EXPECT_EQ(window_state_file_path("/home/u/.config", "studio.qel.qel-studio"),
            fs::path("/home/u/.config/studio.qel.qel-studio/.window-state.json"));

  std::string saved_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/u", 1);
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(user_config_dir(), fs::path("/tmp/cfg"));
  setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
  EXPECT_EQ(user_config_dir(), fs::path("/home/u/.config"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(user_config_dir(), fs::path("/home/u/.config"));
  setenv("HOME", saved_home.c_str(), 1);
  if (saved_config.empty())
    unsetenv("XDG_CONFIG_HOME");
  else
    setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
}

TEST(WindowStateFile, SavesAndLoadsEveryKindOfState) {
  TempDir dir;
  fs::path file = window_state_file_path(dir.path() / "config", "studio.qel.qel-studio");
  WindowStates states{{"main", kMain},
                      {"window-w0000000000000000", {.x = 1, .y = 2, .width = 3, .height = 4, .visible = false,
                                                    .fullscreen = true}}};
  ASSERT_TRUE(save_window_states(file, states));
  EXPECT_EQ(load_window_states(file), states);
  // Nothing but the file is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(WindowStateFile, AMissingOrUnreadableFileIsIgnored) {
  TempDir dir;
  fs::path file = dir.path() / ".window-state.json";
  EXPECT_TRUE(load_window_states(file).empty());
  for (const char* garbage : {"", "{", "[1,2]", "null", "\xFF\xFE", "{\"main\": 5}"}) {
    write(file, garbage);
    EXPECT_TRUE(load_window_states(file).empty()) << garbage;
  }
  fs::create_directory(dir.path() / "folder.json");
  EXPECT_TRUE(load_window_states(dir.path() / "folder.json").empty());
}

TEST(WindowStateFile, EntriesThatDoNotReadAreLeftOutAndTheRestKept) {
  auto states = parse_window_states(R"({
    "main": {"x": 40, "y": -20, "width": 1280, "height": 800, "maximized": true, "visible": true,
             "decorated": false, "fullscreen": false},
    "no-size": {"x": 0, "y": 0, "maximized": false, "visible": true, "decorated": true, "fullscreen": false},
    "text": {"x": "0", "y": 0, "width": 1, "height": 1, "maximized": false, "visible": true, "decorated": true,
             "fullscreen": false},
    "huge": {"x": 4294967296, "y": 0, "width": 1, "height": 1, "maximized": false, "visible": true,
             "decorated": true, "fullscreen": false},
    "zero": {"x": 0, "y": 0, "width": 0, "height": 1, "maximized": false, "visible": true, "decorated": true,
             "fullscreen": false}
  })");
  EXPECT_EQ(states, (WindowStates{{"main", kMain}}));
}

TEST(WindowStateFile, ASaveReplacesTheOldFileWhole) {
  TempDir dir;
  fs::path file = dir.path() / "nested" / ".window-state.json";
  ASSERT_TRUE(save_window_states(file, {{"main", kMain}}));
  std::string first = read(file);
  ASSERT_TRUE(save_window_states(file, {{"main", {.width = 800, .height = 500}}}));
  EXPECT_NE(read(file), first);
  EXPECT_EQ(load_window_states(file).at("main").width, 800);
}

TEST(AtomicFileWrite, KeepsPermissionsAndLeavesTheOldFileWhenTheWriteFails) {
  TempDir dir;
  fs::path file = dir.path() / "doc.qel";
  write(file, "old");
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(write_file_atomically(file, "new content"));
  EXPECT_EQ(read(file), "new content");
  struct stat st;
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A folder where nothing can be created: the old content stays and no temporary is left.
  if (geteuid() != 0) {
    chmod(dir.path().c_str(), 0500);
    EXPECT_FALSE(write_file_atomically(file, "lost"));
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(read(file), "new content");
  }
  // Replacing a folder fails after the temporary was written; it is removed again.
  fs::create_directory(dir.path() / "folder");
  fs::create_directory(dir.path() / "folder" / "inside");
  auto status = write_file_atomically(dir.path() / "folder", "x");
  EXPECT_FALSE(status);
  EXPECT_NE(status.error().find("cannot replace"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(WindowStateRestore, NeverRestoresAWindowHiddenNorOntoNoScreen) {
  const std::vector<ScreenArea> screens{{0, 0, 1600, 1000}, {1600, 0, 1280, 1024}};
  WindowState hidden{.x = 100, .y = 100, .width = 800, .height = 500, .visible = false};
  RestorePlan plan = plan_restore(hidden, screens);
  EXPECT_TRUE(plan.state.visible);
  EXPECT_TRUE(plan.move);
  EXPECT_EQ(plan.state.width, 800);

  const std::pair<WindowState, bool> table[] = {
      {{.x = 2000, .y = 900, .width = 800, .height = 500}, true},   // on the second screen
      {{.x = -700, .y = 10, .width = 800, .height = 500}, true},    // partly off the left edge
      {{.x = -900, .y = 10, .width = 800, .height = 500}, false},   // wholly off
      {{.x = 100, .y = -30, .width = 800, .height = 500}, false},   // title bar above every screen
      {{.x = 100, .y = 1010, .width = 800, .height = 500}, false},  // below the first, beside none
      {{.x = 3000, .y = 10, .width = 800, .height = 500}, false},
  };
  for (const auto& [state, moves] : table) EXPECT_EQ(plan_restore(state, screens).move, moves) << state.x << "," << state.y;
  EXPECT_FALSE(plan_restore(hidden, {}).move);
}

/*
 * Saves window states to JSON files in temporary folders and reads them back. A load returns the
 * states it could read together with a flag, and the two are checked separately: the flag stays
 * true for a missing file but turns false once something in the file does not read. The tests also
 * cover the backup copy and the replacement of an older file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/facilities/window-state/window_state_file.hpp"
#include "tests/temp_files.hpp"

using namespace qel;
using qel::testing::read_text;
using qel::testing::TempDir;
using qel::testing::write_text;
namespace fs = std::filesystem;

namespace {

const WindowState kMain{.x = 40, .y = -20, .width = 1280, .height = 800, .maximized = true, .decorated = false};

}  // namespace

TEST(WindowStateFile, LivesUnderTheIdentifiersConfigFolder) {
  EXPECT_EQ(window_state_file_path("/home/u/.config", "studio.qel.qel-studio"),
            fs::path("/home/u/.config/studio.qel.qel-studio/.window-state.json"));
}

TEST(WindowStateFile, SavesAndLoadsEveryKindOfState) {
  TempDir dir;
  // Neither folder above the file exists yet, so the save has to create the whole chain.
  fs::path file = window_state_file_path(dir.path() / "config", "studio.qel.qel-studio");
  WindowStates states{{"main", kMain},
                      {"window-w0000000000000000", {.x = 1, .y = 2, .width = 3, .height = 4, .visible = false,
                                                    .fullscreen = true}}};
  ASSERT_TRUE(save_window_states(file, states));
  EXPECT_EQ(load_window_states(file).states, states);
  EXPECT_TRUE(load_window_states(file).understood);
  // Nothing but the file is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(WindowStateFile, AMissingFileGivesNothingAndAnUnreadableOneIsMarkedAndCanBeKept) {
  TempDir dir;
  fs::path file = dir.path() / ".window-state.json";
  EXPECT_TRUE(load_window_states(file).states.empty());
  // A missing file counts as understood, unlike the empty file in the list below, because there is
  // nothing in it to lose.
  EXPECT_TRUE(load_window_states(file).understood);
  // The last text is valid JSON, but its entry is a number instead of an object, which also clears
  // the flag.
  for (const char* garbage : {"", "{", "[1,2]", "null", "\xFF\xFE", "{\"main\": 5}"}) {
    write_text(file, garbage);
    LoadedWindowStates loaded = load_window_states(file);
    EXPECT_TRUE(loaded.states.empty()) << garbage;
    EXPECT_FALSE(loaded.understood) << garbage;
    ASSERT_TRUE(keep_window_state_backup(file)) << garbage;
    // The backup must match the current text in each round, so a new backup replaces the one from
    // the round before.
    EXPECT_EQ(read_text(dir.path() / ".window-state.json.backup"), garbage);
  }
  // A folder in place of the file can be neither loaded nor backed up, and both calls report this
  // by their result.
  fs::create_directory(dir.path() / "folder.json");
  EXPECT_FALSE(load_window_states(dir.path() / "folder.json").understood);
  EXPECT_FALSE(keep_window_state_backup(dir.path() / "folder.json"));
}

TEST(WindowStateFile, EntriesThatDoNotReadAreLeftOutAndTheRestKept) {
  auto loaded = parse_window_states(R"({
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
  // Only "main" is complete and in range: "no-size" lacks width and height, "text" has a string
  // for x, "huge" has an x of 2^32, and "zero" has no width.
  EXPECT_EQ(loaded.states, (WindowStates{{"main", kMain}}));
  EXPECT_FALSE(loaded.understood);
}

TEST(WindowStateFile, ASaveReplacesTheOldFileWhole) {
  TempDir dir;
  fs::path file = dir.path() / "nested" / ".window-state.json";
  ASSERT_TRUE(save_window_states(file, {{"main", kMain}}));
  std::string first = read_text(file);
  ASSERT_TRUE(save_window_states(file, {{"main", {.width = 800, .height = 500}}}));
  EXPECT_NE(read_text(file), first);
  EXPECT_EQ(load_window_states(file).states.at("main").width, 800);
}

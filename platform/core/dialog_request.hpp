#pragma once
// A native dialog that a page asks for, and what the user answered.

#include <string>
#include <vector>

namespace qel {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for every file
};

struct DialogRequest {
  enum class Kind { open, save, ask, message };
  enum class Level { none, info, warning, error };

  Kind kind = Kind::message;
  std::string window;  // the window it is modal to
  std::string title;
  std::string message;                  // ask and message
  Level level = Level::none;            // ask and message
  std::vector<std::string> buttons;     // ask: the first and the second; message: one
  bool dismissable = true;              // false: the user must pick a button
  std::vector<FileFilter> filters;      // open and save
  std::string default_path;             // open and save: a folder, a file name or both
  bool multiple = false;                // open
};

struct DialogAnswer {
  std::vector<std::string> paths;  // open and save: what was picked; empty when cancelled
  int button = -1;                 // ask and message: the index picked, -1 when dismissed
};

}  // namespace qel

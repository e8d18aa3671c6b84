#pragma once
// The files the user picked in open and save dialogs, for the rest of the process. The
// dialog facility adds to the record; the file-system scope allows what it holds.

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace qel {

class PickedPaths {
 public:
  // Keeps the file the path leads to (resolve_path); a path that leads nowhere is dropped.
  void add(std::string_view path);
  bool contains(const std::string& resolved) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> resolved_;
};

}  // namespace qel

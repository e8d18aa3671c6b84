#pragma once
// Keeps the saved state of windows: restores a window's state when tracking begins, follows
// its changes and writes the store shortly after each change and when the window goes.
// Main thread only.

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/core/result.hpp"
#include "platform/core/runtime.hpp"
#include "platform/facilities/window-state/window_state_file.hpp"

namespace qel {

class WindowStateKeeper {
 public:
  // Windows with one of `labels` are tracked as they are created.
  WindowStateKeeper(Runtime& runtime, std::filesystem::path file, std::set<std::string> labels = {});
  WindowStateKeeper(const WindowStateKeeper&) = delete;
  WindowStateKeeper& operator=(const WindowStateKeeper&) = delete;

  const std::filesystem::path& file() const { return file_; }
  const std::set<std::string>& labels() const { return labels_; }

  // Restores the open window's saved state and follows it from now on.
  void track(const std::string& label);
  // What the runtime reports of its windows: creations, geometry changes, ends.
  void on_event(const RunEvent& event);
  Status save();

 private:
  void changed(const std::string& label);
  void gone(const std::string& label);
  void schedule_save();

  Runtime& runtime_;
  std::filesystem::path file_;
  std::set<std::string> labels_;
  WindowStates states_;
  std::set<std::string> tracked_;
  std::shared_ptr<bool> pending_save_;  // a save is due; the timer holds only a weak reference
  bool may_write_ = true;
};

}  // namespace qel

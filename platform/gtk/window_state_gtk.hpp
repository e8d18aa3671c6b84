#pragma once
// Keeps the saved state of GTK windows: restores a window's state when tracking begins,
// follows its changes and writes the store shortly after each change and when the window
// goes.

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.hpp"
#include "platform/plugins/window-state/window_state_file.hpp"
#include "platform/plugins/window-state/window_state_restore.hpp"

namespace qel::gtk {

std::vector<ScreenArea> screen_areas(GdkDisplay* display);
void apply_window_state(GtkWindow* window, const RestorePlan& plan);

class WindowStateTracker {
 public:
  explicit WindowStateTracker(std::filesystem::path file);
  ~WindowStateTracker();
  WindowStateTracker(const WindowStateTracker&) = delete;
  WindowStateTracker& operator=(const WindowStateTracker&) = delete;

  void track(const std::string& label, GtkWindow* window);
  Status save();

 private:
  struct Tracked;
  void changed(Tracked& tracked);
  void forget(Tracked& tracked);
  void schedule_save();
  static gboolean on_save_timeout(gpointer self);

  std::filesystem::path file_;
  WindowStates states_;
  std::vector<std::unique_ptr<Tracked>> tracked_;
  guint pending_save_ = 0;
  bool may_write_ = true;
};

}  // namespace qel::gtk

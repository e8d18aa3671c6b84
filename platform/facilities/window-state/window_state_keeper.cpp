#include "platform/facilities/window-state/window_state_keeper.hpp"

#include "platform/facilities/window-state/window_state_restore.hpp"

namespace qel {
namespace {

constexpr std::chrono::milliseconds kSaveDelay{250};

// The size and position are kept from before the window was maximized or made full screen.
WindowState capture(const WindowGeometry& g, WindowState state) {
  state.maximized = g.maximized;
  state.fullscreen = g.fullscreen;
  state.visible = g.visible;
  state.decorated = g.decorated;
  if (!g.maximized && !g.fullscreen && !g.minimized) {
    state.x = g.x;
    state.y = g.y;
    state.width = g.width;
    state.height = g.height;
  }
  return state;
}

WindowGeometryChange change_for(const RestorePlan& plan) {
  const WindowState& s = plan.state;
  WindowGeometryChange change{std::nullopt, std::nullopt, s.maximized, s.fullscreen, s.visible, s.decorated};
  if (plan.move) change.position = Position{s.x, s.y};
  if (plan.resize) change.size = Size{s.width, s.height};
  return change;
}

}  // namespace

// A file that was not understood is kept beside itself before it is written anew; when
// that copy fails, the file is left as it is.
WindowStateKeeper::WindowStateKeeper(Runtime& runtime, std::filesystem::path file, std::set<std::string> labels)
    : runtime_(runtime), file_(std::move(file)), labels_(std::move(labels)) {
  LoadedWindowStates loaded = load_window_states(file_);
  states_ = std::move(loaded.states);
  may_write_ = loaded.understood || keep_window_state_backup(file_);
}

void WindowStateKeeper::track(const std::string& label) {
  if (auto saved = states_.find(label); saved != states_.end()) {
    RestorePlan plan = plan_restore(saved->second, runtime_.screen_areas());
    if (!runtime_.set_window_geometry(label, change_for(plan))) return;
    // What was not restored is not saved back either: the window's own size and place stand.
    if (auto now = runtime_.window_geometry(label)) {
      WindowState& kept = saved->second;
      const WindowGeometry& g = now.value();
      if (!plan.resize) {
        kept.width = g.width;
        kept.height = g.height;
      }
      if (!plan.move) {
        kept.x = g.x;
        kept.y = g.y;
      }
    }
  }
  tracked_.insert(label);
}

// A window that goes is written at once.
void WindowStateKeeper::on_event(const RunEvent& event) {
  switch (event.kind) {
    case RunEvent::Kind::created:
      if (labels_.count(event.label)) track(event.label);
      break;
    case RunEvent::Kind::geometry_changed:
      changed(event.label);
      break;
    case RunEvent::Kind::destroyed:
      gone(event.label);
      break;
    default:
      break;
  }
}

void WindowStateKeeper::changed(const std::string& label) {
  if (!tracked_.count(label)) return;
  auto geometry = runtime_.window_geometry(label);
  // Before the window is mapped its size is the one it asked for, not the one it has.
  if (!geometry || !geometry.value().mapped) return;
  WindowState before = states_.count(label) ? states_[label] : WindowState{};
  WindowState now = capture(geometry.value(), before);
  if (states_.count(label) && now == before) return;
  states_[label] = now;
  schedule_save();
}

void WindowStateKeeper::gone(const std::string& label) {
  if (tracked_.erase(label)) save();
}

void WindowStateKeeper::schedule_save() {
  if (pending_save_) return;
  pending_save_ = std::make_shared<bool>(true);
  runtime_.run_after(kSaveDelay, [this, due = std::weak_ptr<bool>(pending_save_)] {
    if (due.lock()) save();
  });
}

Status WindowStateKeeper::save() {
  pending_save_.reset();
  if (!may_write_) return Error{"the unreadable " + file_.string() + " could not be kept, so it is not replaced"};
  return save_window_states(file_, states_);
}

}  // namespace qel

/*
 * Keeps the windows by label in one map; a call looks its label up and hands the parts it finds to
 * the matching *_impl. Each entry also counts the dialogs open over its window and remembers a
 * close asked for meanwhile, which dialog_ended later turns into a new request_close. A window
 * enters through keep_window and leaves through window_gone, which also ends a running loop after
 * the last one. Nothing here locks, so the map relies on its callers staying on one thread.
 */
#include "platform/core/runtime.hpp"

namespace qel {
namespace {

constexpr std::chrono::milliseconds kDeferredCloseDelay{250};

}  // namespace

Error missing_window(const std::string& label) { return Error{"no window \"" + label + "\""}; }

// When the parts cannot be made, the map is still untouched and the label stays free for another
// try.
Status Runtime::create_window(const WindowConfig& config) {
  if (has_window(config.label)) return Error{"a window labelled \"" + config.label + "\" already exists"};
  auto made = make_window_impl(config);
  if (!made) return Error{made.error()};
  show_window_impl(keep_window(config.label, made.take()), config);
  host_->run_event(RunEvent{RunEvent::Kind::created, config.label});
  return ok_status();
}

std::vector<std::string> Runtime::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

// `act` runs before this returns, so callers may capture their own arguments by reference.
Status Runtime::with_window(const std::string& label, const std::function<void(NativeWindow&)>& act) {
  NativeWindow* window = native_window(label);
  if (!window) return missing_window(label);
  act(*window);
  return ok_status();
}

Status Runtime::set_title(const std::string& label, const std::string& title) {
  return with_window(label, [&](NativeWindow& w) { set_title_impl(w, title); });
}

Result<Position> Runtime::outer_position(const std::string& label) {
  NativeWindow* window = native_window(label);
  if (!window) return missing_window(label);
  return outer_position_impl(*window);
}

Status Runtime::set_position(const std::string& label, Position physical) {
  return with_window(label, [&](NativeWindow& w) { set_position_impl(w, physical); });
}

Status Runtime::focus_window(const std::string& label) {
  return with_window(label, [&](NativeWindow& w) { focus_window_impl(w); });
}

std::string Runtime::window_title(const std::string& label) const {
  const NativeWindow* window = native_window(label);
  return window ? window_title_impl(*window) : "";
}

Status Runtime::destroy_window(const std::string& label) {
  return with_window(label, [&](NativeWindow& w) { destroy_window_impl(w); });
}

Status Runtime::request_close(const std::string& label) {
  auto window = windows_.find(label);
  if (window == windows_.end()) return missing_window(label);
  if (window->second.open_dialogs > 0) {
    // A flag, not a count: several requests made while dialogs are open end in one close. The
    // caller gets ok although the window is still there.
    window->second.close_kept = true;
    return ok_status();
  }
  request_close_impl(*window->second.native);
  return ok_status();
}

Result<WindowGeometry> Runtime::window_geometry(const std::string& label) {
  NativeWindow* window = native_window(label);
  if (!window) return missing_window(label);
  return window_geometry_impl(*window);
}

Status Runtime::set_window_geometry(const std::string& label, const WindowGeometryChange& change) {
  return with_window(label, [&](NativeWindow& w) { set_window_geometry_impl(w, change); });
}

void Runtime::evaluate_script(const std::string& label, const std::string& script) {
  with_window(label, [&](NativeWindow& w) { evaluate_script_impl(w, script); });
}

bool Runtime::after_input(const std::string& label, std::function<void()> act) {
  // Stays false for a missing window, and also when the runtime has put `act` off until later.
  bool acted = false;
  with_window(label, [&](NativeWindow& w) { acted = after_input_impl(w, std::move(act)); });
  return acted;
}

void Runtime::probe_page(const std::string& label, std::function<void(bool responds)> done) {
  with_window(label, [&](NativeWindow& w) { probe_page_impl(w, std::move(done)); });
}

void Runtime::show_dialog(DialogRequest request, std::function<void(DialogAnswer)> done) {
  auto window = windows_.find(request.window);
  if (window == windows_.end()) return show_dialog_impl(nullptr, std::move(request), std::move(done));
  // Copied before `request` is moved away. The callback holds the label rather than the entry,
  // because the window may be gone when the answer comes.
  const std::string label = request.window;
  ++window->second.open_dialogs;
  show_dialog_impl(window->second.native.get(), std::move(request),
                   [this, label, done = std::move(done)](DialogAnswer answer) {
                     // The answer goes out before the count drops. If `done` shows another dialog
                     // at once, the count goes 1, 2, 1 and never reaches 0, so no close is
                     // scheduled between the two.
                     done(std::move(answer));
                     dialog_ended(label);
                   });
}

void Runtime::dialog_ended(const std::string& label) {
  auto window = windows_.find(label);
  // The zero test must come before the decrement: a window made anew under the same label starts
  // at 0, and a late answer for the old one must not take it to -1. With two dialogs open, the
  // first to end leaves 1 and returns here.
  if (window == windows_.end() || window->second.open_dialogs == 0 || --window->second.open_dialogs > 0) return;
  if (!window->second.close_kept) return;
  // A dialog shown meanwhile keeps the request again.
  run_after(kDeferredCloseDelay, [this, label] {
    // Looked up again because the window may have gone during the delay. Clearing the flag while
    // reading it lets just one of several pending timers make the request.
    auto kept = windows_.find(label);
    if (kept == windows_.end() || !std::exchange(kept->second.close_kept, false)) return;
    request_close(label);
  });
}

void Runtime::run_loop() {
  // Without a window, no window_gone would come to end the loop.
  if (windows_.empty()) return;
  running_ = true;
  run_loop_impl();
  running_ = false;
}

Runtime::NativeWindow& Runtime::keep_window(const std::string& label, std::unique_ptr<NativeWindow> window) {
  // Replaces whatever the label held, so the dialog count and the kept close start afresh.
  Entry& kept = windows_[label] = Entry{std::move(window)};
  return *kept.native;
}

Runtime::NativeWindow* Runtime::native_window(const std::string& label) {
  auto window = windows_.find(label);
  return window == windows_.end() ? nullptr : window->second.native.get();
}

const Runtime::NativeWindow* Runtime::native_window(const std::string& label) const {
  auto window = windows_.find(label);
  return window == windows_.end() ? nullptr : window->second.native.get();
}

// The map is sorted, so the first match is the one with the lowest label.
std::string Runtime::label_where(const std::function<bool(const NativeWindow&)>& match) const {
  for (const auto& [label, window] : windows_)
    if (match(*window.native)) return label;
  return {};
}

void Runtime::window_gone(const std::string& label) {
  // Erased before the report, so a host that handles the event already finds the label free.
  // `label` must not refer to the map's own key, which dies here and is read again below.
  windows_.erase(label);
  host_->run_event(RunEvent{RunEvent::Kind::destroyed, label});
  // Tested after the event, so a window that the host opens in answer to it keeps the loop
  // running.
  if (windows_.empty() && running_) end_loop_impl();
}

}  // namespace qel

/*
 * Restores saved window states and keeps the store in step with the live GTK windows. `track`
 * applies a label's saved state, then connects signal handlers whose user data is the window's own
 * record. Those handlers lead to `changed`, which captures the window, updates the map and arms
 * one delayed save. The destroy signal leads to `forget`, which drops the record and saves at
 * once. The timer and the handlers hold bare pointers to the tracker and its records, so neither
 * may outlast them.
 */
#include "platform/gtk/window_state_gtk.hpp"

#include <algorithm>

namespace qel::gtk {

// GTK holds the address of each record as user data, so a record lives on the heap and stays put
// when `tracked_` grows.
struct WindowStateTracker::Tracked {
  WindowStateTracker* owner;
  std::string label;
  GtkWindow* window;
  std::vector<gulong> handlers;

  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<Tracked*>(data);
    self->owner->changed(*self);
    // FALSE lets GTK pass the event on to its other handlers; this one only watches.
    return FALSE;
  }
  static void on_notify(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<Tracked*>(data);
    self->owner->changed(*self);
  }
  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<Tracked*>(data);
    // `forget` frees the record, so nothing may use `self` after this call.
    self->owner->forget(*self);
  }
};

namespace {

constexpr guint kSaveDelayMs = 250;

GdkWindowState gdk_state(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // A window that is not realized has no GdkWindow yet and counts as having no state flags.
  return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
}

// The size and position are kept from before the window was maximized or made full screen.
WindowState capture(GtkWindow* window, WindowState state) {
  GdkWindowState flags = gdk_state(window);
  state.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
  state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
  state.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  state.decorated = gtk_window_get_decorated(window);
  // `state` comes in as the last known state, and geometry is taken only from a normal window. One
  // that was 800x600 and is then maximized keeps 800x600 here while `maximized` turns true.
  if (!state.maximized && !state.fullscreen && !(flags & GDK_WINDOW_STATE_ICONIFIED)) {
    gint x, y, width, height;
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    state.x = x;
    state.y = y;
    state.width = width;
    state.height = height;
  }
  return state;
}

}  // namespace

// The primary monitor's work area first.
std::vector<ScreenArea> screen_areas(GdkDisplay* display) {
  std::vector<ScreenArea> areas;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle r;
    gdk_monitor_get_workarea(monitor, &r);
    // Monitors A, B and C with B as primary come out as B, A, C; without a primary they keep the
    // display's order.
    areas.insert(monitor == primary ? areas.begin() : areas.end(), ScreenArea{r.x, r.y, r.width, r.height});
  }
  return areas;
}

void apply_window_state(GtkWindow* window, const RestorePlan& plan) {
  const WindowState& s = plan.state;
  gtk_window_set_decorated(window, s.decorated);
  // Size and place come before maximizing, so that a maximized window has them to return to.
  if (plan.resize) gtk_window_resize(window, s.width, s.height);
  if (plan.move) gtk_window_move(window, s.x, s.y);
  if (s.maximized)
    gtk_window_maximize(window);
  else
    gtk_window_unmaximize(window);
  if (s.fullscreen)
    gtk_window_fullscreen(window);
  else
    gtk_window_unfullscreen(window);
  gtk_widget_set_visible(GTK_WIDGET(window), s.visible);
}

// A file that was not understood is kept beside itself before it is written anew; when
// that copy fails, the file is left as it is.
WindowStateTracker::WindowStateTracker(std::filesystem::path file) : file_(std::move(file)) {
  LoadedWindowStates loaded = load_window_states(file_);
  states_ = std::move(loaded.states);
  // The backup is tried only when the load did not understand the file. Once false, this flag
  // makes every `save` return an error.
  may_write_ = loaded.understood || keep_window_state_backup(file_);
}

WindowStateTracker::~WindowStateTracker() {
  // The timer and the signal handlers point into this object and would call into freed memory if
  // they stayed.
  if (pending_save_) g_source_remove(pending_save_);
  for (auto& tracked : tracked_)
    for (gulong handler : tracked->handlers) g_signal_handler_disconnect(tracked->window, handler);
}

void WindowStateTracker::track(const std::string& label, GtkWindow* window) {
  if (auto saved = states_.find(label); saved != states_.end()) {
    RestorePlan plan = plan_restore(saved->second, screen_areas(gtk_widget_get_display(GTK_WIDGET(window))));
    apply_window_state(window, plan);
    // What was not restored is not saved back either: the window's own size and place stand.
    WindowState& kept = saved->second;
    if (!plan.resize) gtk_window_get_size(window, &kept.width, &kept.height);
    if (!plan.move) gtk_window_get_position(window, &kept.x, &kept.y);
  }
  auto& tracked = *tracked_.emplace_back(std::make_unique<Tracked>(Tracked{this, label, window, {}}));
  auto connect = [&](const char* signal, GCallback callback) {
    tracked.handlers.push_back(g_signal_connect(window, signal, callback, &tracked));
  };
  // Connected only after the restore, so the property changes the restore makes do not come back
  // through `changed`.
  connect("configure-event", G_CALLBACK(&Tracked::on_configure));
  // Both event signals share one callback signature, so one handler serves them.
  connect("window-state-event", G_CALLBACK(&Tracked::on_configure));
  connect("notify::decorated", G_CALLBACK(&Tracked::on_notify));
  connect("notify::visible", G_CALLBACK(&Tracked::on_notify));
  connect("destroy", G_CALLBACK(&Tracked::on_destroy));
}

void WindowStateTracker::changed(Tracked& tracked) {
  // Before the window is mapped GTK reports the size it asked for, not the one it has.
  if (!gtk_widget_get_mapped(GTK_WIDGET(tracked.window))) return;
  // The earlier state goes into `capture` so that a maximized window keeps its normal geometry.
  WindowState before = states_.count(tracked.label) ? states_[tracked.label] : WindowState{};
  WindowState now = capture(tracked.window, before);
  // The lookup matters for a label without an entry: its first state is stored even when it equals
  // the default one.
  if (states_.count(tracked.label) && now == before) return;
  states_[tracked.label] = now;
  schedule_save();
}

void WindowStateTracker::forget(Tracked& tracked) {
  auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const auto& t) { return t.get() == &tracked; });
  if (it == tracked_.end()) return;
  for (gulong handler : tracked.handlers) g_signal_handler_disconnect(tracked.window, handler);
  // This destroys the record that `tracked` refers to, so its handlers have to be disconnected
  // before.
  tracked_.erase(it);
  save();
}

void WindowStateTracker::schedule_save() {
  // A running timer is not restarted, so a burst shares one write: changes at 0, 100 and 200 ms
  // are saved together at about 250 ms.
  if (!pending_save_) pending_save_ = g_timeout_add(kSaveDelayMs, &WindowStateTracker::on_save_timeout, this);
}

gboolean WindowStateTracker::on_save_timeout(gpointer data) {
  auto* self = static_cast<WindowStateTracker*>(data);
  // Cleared first, or `save` would remove the very source that is being dispatched; the return
  // value removes it.
  self->pending_save_ = 0;
  self->save();
  return G_SOURCE_REMOVE;
}

Status WindowStateTracker::save() {
  // This write covers whatever the timer was waiting to save.
  if (pending_save_) {
    g_source_remove(pending_save_);
    pending_save_ = 0;
  }
  if (!may_write_) return Error{"the unreadable " + file_.string() + " could not be kept, so it is not replaced"};
  return save_window_states(file_, states_);
}

}  // namespace qel::gtk

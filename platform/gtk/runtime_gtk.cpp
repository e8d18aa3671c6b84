/*
 * Runs the application's windows on GTK and WebKitGTK. A window is built with its handlers
 * connected, then given its address and shown; from there signals come in through the trampolines
 * and go on to the host under the window's label. Close requests, and predefined menu items that
 * affect the page, pass through the window's input order, so they may act later than they were
 * asked. Deferred work therefore holds a label and looks the window up again, as it may be gone by
 * then. A window's end is handled in one place, the "destroy" signal, where the runtime forgets
 * it.
 */
#include "platform/gtk/runtime_gtk.hpp"

#include <cstdlib>

#include "embedded_scripts.hpp"
#include "platform/core/app_origin.hpp"
#include "platform/core/screen_placement.hpp"
#include "platform/gtk/automation_gtk.hpp"
#include "platform/gtk/main_loop_gtk.hpp"
#include "platform/gtk/menu_bar_gtk.hpp"
#include "platform/gtk/context_menu_gtk.hpp"
#include "platform/gtk/input_order_gtk.hpp"
#include "platform/gtk/mount_probe_gtk.hpp"
#include "platform/gtk/page_probe_gtk.hpp"
#include "platform/gtk/page_scripts_gtk.hpp"
#include "platform/gtk/predefined_items_gtk.hpp"
#include "platform/gtk/toplevel_gtk.hpp"
#include "platform/gtk/window_focus_gtk.hpp"
#include "platform/gtk/window_geometry_gtk.hpp"

namespace qel::gtk {

// Signal trampolines: each forwards to the runtime and holds no logic of its own.
struct GtkRuntime::Callbacks {
  // Each connection made with one of these owns it, and free_ref deletes it when the connection
  // goes. It holds the label and not the Window, which may be gone before the signal's work is
  // done.
  struct WindowRef {
    GtkRuntime* runtime;
    std::string label;
  };

  static void free_ref(gpointer data, GClosure*) { delete static_cast<WindowRef*>(data); }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    const auto* ref = static_cast<WindowRef*>(data);
    GtkRuntime* runtime = ref->runtime;
    const std::string label = ref->label;  // the window may go as the request acts
    runtime->close_in_order(label);
    // TRUE stops GTK from destroying the window itself; close_in_order settles that, perhaps
    // later.
    return TRUE;
  }

  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    ref->runtime->host_->run_event(RunEvent{RunEvent::Kind::focused, ref->label});
    // FALSE lets GTK go on with its own focus handling.
    return FALSE;
  }

  // The page itself, or WebDriver ending its session, closed the view.
  static void on_view_close(WebKitWebView* view, gpointer) {
    // Destroys the window at once, without asking the host or waiting for input; on_destroy then
    // does the clean-up.
    gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    ref->runtime->forget(ref->label);
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    // Response decisions are left to WebKit: FALSE from this handler means that its default
    // applies.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri ? uri : "";
    const auto request = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationRequest::new_window
                                                                                : NavigationRequest::navigate;
    const NavigationDecision decided = decide_navigation(request, address);
    if (decided == NavigationDecision::allow) return FALSE;
    webkit_policy_decision_ignore(decision);
    // The web view follows neither kind of refused request. The host hears only of those to be
    // opened outside; the rest are dropped.
    if (decided == NavigationDecision::hand_outside) ref->runtime->host_->new_window_requested(ref->label, address);
    return TRUE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    // At this point the new page has replaced the old one. Earlier events may belong to a load
    // that still fails and leaves the old page in place.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    ref->runtime->host_->page_reset(ref->label);
    // Marks sent to the former page will not be reported by the new one, so the order starts over.
    if (Window* w = ref->runtime->find(ref->label)) w->input->order().restart();
  }

  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    // The page went with its process, so the host and the input order are reset just as for a
    // newly loaded page.
    ref->runtime->host_->page_reset(ref->label);
    if (Window* w = ref->runtime->find(ref->label)) w->input->order().restart();
  }

  static void on_ipc_request(WebKitURISchemeRequest* request, GtkRuntime* runtime) { runtime->receive_call(request); }

  static void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    // Takes back the function that open_external put on the heap, so it is freed on success and on
    // failure.
    std::unique_ptr<std::function<void(Status)>> done(static_cast<std::function<void(Status)>*>(data));
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
      GErrorPtr error(raw);
      return (*done)(Error{std::string("failed to open the address: ") + error->message});
    }
    (*done)(ok_status());
  }
};

// The mount probe needs both the option and QEL_REPORT_PAGE_MOUNT set to exactly 1; g_strcmp0
// copes with the variable being unset.
GtkRuntime::GtkRuntime(const AppContext& context, const GtkRuntimeOptions& options,
                       std::unique_ptr<DialogPresenter> dialogs)
    : app_(context),
      allow_automation_(options.allow_automation),
      main_thread_(std::this_thread::get_id()),
      web_context_(context),
      ipc_([this](std::function<void()> task) { post(std::move(task)); }, [this] { return on_main_thread(); }),
      dialogs_(std::move(dialogs)),
      mount_probe_(options.mount_probe && g_strcmp0(std::getenv("QEL_REPORT_PAGE_MOUNT"), "1") == 0),
      // One idle source runs what was posted, in order.
      main_queue_([this]() -> std::uintptr_t {
        // The source's id goes back to the queue, so that close_main_queue can remove a source
        // that has not run yet. Each source runs once.
        return g_idle_add(
            [](gpointer self) -> gboolean {
              static_cast<GtkRuntime*>(self)->main_queue_.run_all();
              return G_SOURCE_REMOVE;
            },
            this);
      }) {
  web_context_.set_ipc_handler([this](WebKitURISchemeRequest* request) { Callbacks::on_ipc_request(request, this); });
  if (allow_automation_)
    allow_automation(web_context_.get(), app_, [this](const std::string& label) -> WebKitWebView* {
      const Window* w = find(label);
      return w ? w->view : nullptr;
    });
}

// The scripts go into the content manager before the view exists, so they are in place for its
// first page.
WebKitWebView* GtkRuntime::new_web_view(const std::string& label) {
  auto scripts = adopt(webkit_user_content_manager_new());
  for (const PageScript& script : window_page_scripts(label, page_scripts_))
    inject_page_script(scripts.get(), script);
  if (mount_probe_) install_mount_probe(scripts.get());
  inject_page_script(scripts.get(), {std::string(embedded::input_marks_js())});
  // Holds the label and not the window, since the window may not be found when a report comes in.
  hear_marks_taken(scripts.get(), [this, label](InputOrder::Taken taken) {
    Window* w = find(label);
    if (!w) return;
    // Both counts at zero restart the order instead of counting as progress; 0 marks with 1 button
    // still goes to taken().
    if (taken.marks == 0 && taken.buttons == 0) return w->input->order().restart();
    w->input->order().taken(taken);
  });
  // The context, the content manager and the automation flag can only be set at construction,
  // hence g_object_new with properties.
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                      "settings", web_context_.view_settings(),
                                      "user-content-manager", scripts.get(),
                                      "is-controlled-by-automation", allow_automation_, nullptr));
}

// The cast relies on this runtime's windows being made by make_window_impl, which creates a
// Window.
GtkRuntime::Window& GtkRuntime::parts(NativeWindow& window) { return static_cast<Window&>(window); }

const GtkRuntime::Window& GtkRuntime::parts(const NativeWindow& window) { return static_cast<const Window&>(window); }

const GtkRuntime::Window* GtkRuntime::find(const std::string& label) const {
  return static_cast<const Window*>(native_window(label));
}

GtkRuntime::Window* GtkRuntime::find(const std::string& label) {
  return static_cast<Window*>(native_window(label));
}

std::string GtkRuntime::label_of(WebKitWebView* view) const {
  return label_where([view](const NativeWindow& w) { return parts(w).view == view; });
}

// Builds the window without loading or showing anything. Loading is left to show_window_impl, so
// the first page's signals find their handlers connected.
Result<std::unique_ptr<Runtime::NativeWindow>> GtkRuntime::make_window_impl(const WindowConfig& config) {
  auto entry = std::make_unique<Window>();
  GtkWindow* window = entry->window = new_toplevel(config, app_.icon);
  WebKitWebView* view = entry->view = new_web_view(config.label);
  entry->label = config.label;
  entry->input = std::make_unique<ViewInput>(view);
  GtkBox* layout = entry->layout = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  // Packed from the end, so that a menu bar packed later from the start still lands above it.
  gtk_box_pack_end(layout, GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(layout));
  entry->shortcuts = adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(window, entry->shortcuts.get());
  entry->probes = adopt(g_cancellable_new());
  entry->min_width = config.min_width;
  entry->min_height = config.min_height;
  // Comes after the fields above are set: it reads the label, the layout, the accelerator group
  // and the minimum size. It does nothing while no bar is installed.
  attach_menu_bar(*entry);

  auto connect = [&](gpointer instance, const char* signal, GCallback callback) {
    g_signal_connect_data(instance, signal, callback, new Callbacks::WindowRef{this, config.label},
                          &Callbacks::free_ref, GConnectFlags(0));
  };
  connect(window, "delete-event", G_CALLBACK(&Callbacks::on_delete));
  connect(window, "focus-in-event", G_CALLBACK(&Callbacks::on_focus_in));
  connect(window, "destroy", G_CALLBACK(&Callbacks::on_destroy));
  connect(view, "decide-policy", G_CALLBACK(&Callbacks::on_decide_policy));
  connect(view, "load-changed", G_CALLBACK(&Callbacks::on_load_changed));
  connect(view, "web-process-terminated", G_CALLBACK(&Callbacks::on_web_process_terminated));
  g_signal_connect(view, "close", G_CALLBACK(&Callbacks::on_view_close), nullptr);
  watch_window_geometry(window, [this, label = config.label] {
    host_->run_event(RunEvent{RunEvent::Kind::geometry_changed, label});
  });
  trim_context_menu(view);
  return Result<std::unique_ptr<NativeWindow>>(std::move(entry));
}

void GtkRuntime::show_window_impl(NativeWindow& made, const WindowConfig& config) {
  const Window& w = parts(made);
  webkit_web_view_load_uri(w.view, app_address(config.url).c_str());
  // Asked for before the window is shown, so that it can appear in this state.
  if (config.maximized) gtk_window_maximize(w.window);
  if (config.fullscreen) gtk_window_fullscreen(w.window);
  if (config.visible) gtk_widget_show_all(GTK_WIDGET(w.window));
  // gtk_window_present would show a hidden window, so a wish for focus counts only together with
  // visible.
  if (config.focus && config.visible) gtk_window_present(w.window);
}

std::vector<GtkWindow*> GtkRuntime::all_windows() {
  std::vector<GtkWindow*> windows;
  for (const std::string& label : window_labels())
    if (const Window* w = find(label)) windows.push_back(w->window);
  return windows;
}

// The web view keeps the window's configured inner size: the window grows by the bar.
void GtkRuntime::attach_menu_bar(Window& w) {
  // Called for a new window and again when a bar is installed, whichever comes first; the flag
  // keeps a window from getting two bars.
  if (!menu_bar_ || w.has_menu_bar) return;
  GtkWindow* window = w.window;
  MenuBarHandlers handlers{
      // The shell's own items take their turn in the window's order as they act.
      [this, label = w.label](const std::string& id) { host_->menu_item_selected(label, id); },
      [this, label = w.label](PredefinedKind kind) {
        auto act = [this, label, kind] {
          if (const Window* given = find(label))
            carry_out_predefined(kind, given->window, PredefinedReach{[this] { return all_windows(); },
                                                                     [this] { host_->quit_requested(); }});
        };
        // What leaves the page alone needs no turn.
        const PredefinedEffect effect = predefined_effect(kind);
        if (effect == PredefinedEffect::nothing || effect == PredefinedEffect::minimize_window ||
            effect == PredefinedEffect::restore_windows)
          return act();
        // Quitting and sent keys wait their turn, so that input made before the pick reaches the
        // page first.
        after_input(label, std::move(act));
      }};
  GtkWidget* bar = build_gtk_menu_bar(*menu_bar_, w.shortcuts.get(), std::move(handlers));
  gtk_box_pack_start(w.layout, bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
  w.has_menu_bar = true;

  gint bar_height = 0, width = 0, height = 0;
  gtk_widget_get_preferred_height(bar, nullptr, &bar_height);
  gtk_window_get_size(window, &width, &height);
  // With a bar 25 high, a window of 800 by 600 becomes 800 by 625, which leaves the view its 600.
  gtk_window_resize(window, width, height + bar_height);
  // The minimum height grows by the bar as well: 400 becomes 425. If only a minimum width is set,
  // the minimum height is the bar's own.
  if (w.min_width > 0 || w.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(w.min_width);
    hints.min_height = static_cast<int>(w.min_height) + bar_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
}

bool GtkRuntime::after_input_impl(NativeWindow& window, std::function<void()> act) {
  return parts(window).input->order().command(std::move(act));
}

// A close request, from the window manager or a command, acts after the window's input before
// it; while it waits, the watch on pages that do not answer a close looks at this one.
void GtkRuntime::close_in_order(const std::string& label) {
  // A true answer from close_requested means that the host has taken the request over, and the
  // window stays. Otherwise it is destroyed here, after a fresh look-up because the host may have
  // removed it meanwhile.
  const bool acted = after_input(label, [this, label] {
    if (host_->close_requested(label)) return;
    if (Window* w = find(label)) gtk_widget_destroy(GTK_WIDGET(w->window));
  });
  // The look-up keeps the host from being told of a wait for a window that does not exist.
  if (!acted && find(label)) host_->close_waits(label);
}

void GtkRuntime::set_title_impl(NativeWindow& window, const std::string& title) {
  gtk_window_set_title(parts(window).window, title.c_str());
}

Position GtkRuntime::outer_position_impl(NativeWindow& window) {
  GtkWindow* w = parts(window).window;
  int x = 0, y = 0;
  gtk_window_get_position(w, &x, &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  // GTK counts in logical pixels and the result is in physical ones: (100, 50) at scale 2 becomes
  // (200, 100).
  return Position{x * scale, y * scale};
}

// Its teardown follows from the "destroy" signal.
void GtkRuntime::destroy_window_impl(NativeWindow& window) { gtk_widget_destroy(GTK_WIDGET(parts(window).window)); }

// Raises "delete-event" as the window manager would, so the request goes through on_delete and
// close_in_order, unlike destroy_window_impl.
void GtkRuntime::request_close_impl(NativeWindow& window) { gtk_window_close(parts(window).window); }

std::string GtkRuntime::window_title_impl(const NativeWindow& window) const {
  const char* title = gtk_window_get_title(parts(window).window);
  return title ? title : "";
}

void GtkRuntime::set_position_impl(NativeWindow& window, Position physical) {
  GtkWindow* w = parts(window).window;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  // Back from physical to logical pixels before the screen check; whole-number division drops the
  // remainder, so 301 at scale 2 becomes 150.
  const Position at = keep_on_screen({physical.x / scale, physical.y / scale}, outer_size(w), screen_areas());
  gtk_window_move(w, at.x, at.y);
}

void GtkRuntime::focus_window_impl(NativeWindow& window) { present_window(parts(window).window); }

Status GtkRuntime::install_menu_bar(const MenuBar& bar) {
  // Kept so that windows made later get the bar in make_window_impl. Windows that have a bar
  // already keep theirs.
  menu_bar_ = bar;
  for (const std::string& label : window_labels()) attach_menu_bar(*find(label));
  return ok_status();
}

WindowGeometry GtkRuntime::window_geometry_impl(NativeWindow& window) {
  return read_window_geometry(parts(window).window);
}

void GtkRuntime::set_window_geometry_impl(NativeWindow& window, const WindowGeometryChange& change) {
  change_window_geometry(parts(window).window, change);
}

// Qualified because the member's name hides the free function.
std::vector<ScreenArea> GtkRuntime::screen_areas() { return gtk::screen_areas(gdk_display_get_default()); }

void GtkRuntime::evaluate_script_impl(NativeWindow& window, const std::string& script) {
  // No callback is given, so neither the script's result nor its errors are reported.
  webkit_web_view_evaluate_javascript(parts(window).view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void GtkRuntime::probe_page_impl(NativeWindow& window, std::function<void(bool responds)> done) {
  const Window& w = parts(window);
  // A window's probes share one cancellable, which forget() cancels; `done` is then not called for
  // a window that has gone.
  gtk::probe_page(w.view, w.probes.get(), std::move(done));
}

void GtkRuntime::show_dialog_impl(NativeWindow* parent, DialogRequest request, std::function<void(DialogAnswer)> done) {
  dialogs_->show(parent ? parts(*parent).window : nullptr, std::move(request), std::move(done));
}

void GtkRuntime::open_external(const std::string& url, std::function<void(Status)> done) {
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, &Callbacks::on_launched,
                                          new std::function<void(Status)>(std::move(done)));
}

// A waiting idle source holds a pointer to this runtime, so it must be removed before the members
// go.
GtkRuntime::~GtkRuntime() { close_main_queue(); }

void GtkRuntime::post(std::function<void()> task) { main_queue_.post(std::move(task)); }

void GtkRuntime::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
  // Goes straight to a GLib timeout and not through main_queue_, so it keeps no order with posted
  // tasks.
  run_later(static_cast<guint>(delay.count()), std::move(task));
}

void GtkRuntime::close_main_queue() {
  // What close() returns is the id handed over when the idle source was added; zero means that
  // there is none to remove.
  if (auto pending = main_queue_.close()) g_source_remove(static_cast<guint>(pending));
}

void GtkRuntime::receive_call(WebKitURISchemeRequest* request) {
  CallRequest read = read_call_request(request);
  // A request that is not a call gets its answer here and does not reach the host.
  if (auto answer = not_a_call(read)) return IpcChannel::answer(request, std::move(*answer));
  // The calling window is told by the web view that made the request.
  std::string label = label_of(webkit_uri_scheme_request_get_web_view(request));
  ipc_.receive(request, call_from(std::move(read), std::move(label)),
               [this](CommandCall call, ReadSome body) { host_->receive(std::move(call), std::move(body)); });
}

void GtkRuntime::forget(const std::string& label) {
  // Cancelled while the window can still be found by its label, so before window_gone.
  if (const Window* w = find(label)) g_cancellable_cancel(w->probes.get());
  window_gone(label);
}

void GtkRuntime::run_loop_impl() { gtk_main(); }

void GtkRuntime::end_loop_impl() { gtk_main_quit(); }

std::unique_ptr<Runtime> make_gtk_runtime(const AppContext& context, const GtkRuntimeOptions& options) {
  // Without a usable display the caller gets null, where plain gtk_init would end the program.
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  std::unique_ptr<DialogPresenter> dialogs = options.dialogs ? options.dialogs() : nullptr;
  // The native dialogs serve both when no factory is given and when the factory returns null.
  if (!dialogs) dialogs = native_dialogs();
  return std::make_unique<GtkRuntime>(context, options, std::move(dialogs));
}

}  // namespace qel::gtk

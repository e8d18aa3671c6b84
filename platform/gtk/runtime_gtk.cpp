#include "platform/gtk/runtime_gtk.hpp"

#include <cstdlib>

#include "platform/gtk/mount_probe_gtk.hpp"

namespace qel::gtk {

// Signal trampolines: each forwards to the runtime and holds no logic of its own.
struct GtkRuntime::Callbacks {
  struct WindowRef {
    GtkRuntime* runtime;
    std::string label;
  };

  static void free_ref(gpointer data, GClosure*) { delete static_cast<WindowRef*>(data); }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    ref->runtime->report(RunEvent::Kind::close_requested, ref->label);
    return FALSE;
  }

  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    ref->runtime->report(RunEvent::Kind::focused, ref->label);
    return FALSE;
  }

  // The page itself, or WebDriver ending its session, closed the view.
  static void on_view_close(WebKitWebView* view, gpointer) {
    gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    ref->runtime->forget(ref->label);
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* runtime = static_cast<GtkRuntime*>(data);
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, runtime->app_.config.product_name.c_str());
    const SemVer& v = runtime->app_.package.version;
    webkit_application_info_set_version(info, v.major, v.minor, v.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&Callbacks::on_automation_create_view), runtime);
  }

  // The driver's first browsing context is the main window's view.
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    auto* runtime = static_cast<GtkRuntime*>(data);
    auto it = runtime->windows_.find("main");
    return it != runtime->windows_.end() ? it->second.view : nullptr;
  }
};

GtkRuntime::GtkRuntime(const AppContext& context, const BuildSettings& settings)
    : app_(context), settings_(settings), web_context_(context) {
  content_manager_ = adopt(webkit_user_content_manager_new());
  if (settings_.mount_probe && g_strcmp0(std::getenv("QEL_REPORT_PAGE_MOUNT"), "1") == 0)
    install_mount_probe(content_manager_.get());
  if (settings_.allow_automation) {
    webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
    g_signal_connect(web_context_.get(), "automation-started", G_CALLBACK(&Callbacks::on_automation_started),
                     this);
  }
}

WebKitWebView* GtkRuntime::new_web_view() {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                      "user-content-manager", content_manager_.get(),
                                      "is-controlled-by-automation", settings_.allow_automation, nullptr));
}

Status GtkRuntime::create_window(const WindowConfig& config) {
  if (windows_.count(config.label)) return Error{"a window labelled \"" + config.label + "\" already exists"};

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(config.min_width);
    hints.min_height = static_cast<int>(config.min_height);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (!app_.icon.rgba.empty()) {
    auto pixbuf = adopt(gdk_pixbuf_new_from_data(app_.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                 app_.icon.width, app_.icon.height, app_.icon.width * 4,
                                                 nullptr, nullptr));
    gtk_window_set_icon(window, pixbuf.get());
  }

  WebKitWebView* view = new_web_view();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  windows_[config.label] = Window{window, view};

  auto connect = [&](const char* signal, GCallback callback) {
    g_signal_connect_data(window, signal, callback, new Callbacks::WindowRef{this, config.label},
                          &Callbacks::free_ref, GConnectFlags(0));
  };
  connect("delete-event", G_CALLBACK(&Callbacks::on_delete));
  connect("focus-in-event", G_CALLBACK(&Callbacks::on_focus_in));
  connect("destroy", G_CALLBACK(&Callbacks::on_destroy));
  g_signal_connect(view, "close", G_CALLBACK(&Callbacks::on_view_close), nullptr);

  webkit_web_view_load_uri(view, app_address(config.url).c_str());
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  if (config.visible) gtk_widget_show_all(GTK_WIDGET(window));
  if (config.focus && config.visible) gtk_window_present(window);
  return ok_status();
}

void GtkRuntime::report(RunEvent::Kind kind, const std::string& label) {
  if (on_event_) on_event_(RunEvent{kind, label});
}

void GtkRuntime::forget(const std::string& label) {
  windows_.erase(label);
  report(RunEvent::Kind::destroyed, label);
  if (windows_.empty()) gtk_main_quit();
}

void GtkRuntime::run_loop(std::function<void(const RunEvent&)> on_event) {
  on_event_ = std::move(on_event);
  if (!windows_.empty()) gtk_main();
  on_event_ = nullptr;
}

std::unique_ptr<Runtime> make_gtk_runtime(const AppContext& context, const BuildSettings& settings) {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  return std::make_unique<GtkRuntime>(context, settings);
}

}  // namespace qel::gtk

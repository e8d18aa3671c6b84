/*
 * Gives tests a Runtime whose windows are GTK windows they made themselves. The test hands each
 * window to add, which registers it under a label and connects two reports: geometry changes go to
 * the host as run events, and destruction removes the label. Geometry reads and changes go through
 * the same gtk functions as the watching, while the rest of the interface does nothing or returns
 * an error. The runtime must outlive the windows added to it, because their callbacks hold a plain
 * pointer to it.
 */
#pragma once
// A runtime over plain GTK windows, with the GTK runtime's geometry calls and reports and
// nothing else: for facilities that follow windows, without web views.

#include <gtk/gtk.h>

#include <functional>

#include "platform/core/runtime.hpp"
#include "platform/gtk/main_loop_gtk.hpp"
#include "platform/gtk/window_geometry_gtk.hpp"
#include "tests/runtime_host_stub.hpp"

namespace qel::testing_gtk {

class PlainGtkRuntime final : public Runtime {
 public:
  testing::RuntimeHostStub reports;  // what the runtime reports of its windows

  // Members are built before the constructor body runs, so the host is complete when it is set.
  PlainGtkRuntime() { set_host(reports); }

  // Follows the window under the label until it is destroyed.
  void add(const std::string& label, GtkWindow* window) {
    // Registered before the signals are connected, so a report cannot name a label the runtime
    // does not know yet.
    keep_window(label, std::make_unique<Window>(window));
    gtk::watch_window_geometry(window, [this, label] { host_->run_event({RunEvent::Kind::geometry_changed, label}); });
    // The Ref belongs to the signal connection: free_ref deletes it when GLib releases the
    // closure, which is after a running handler has returned.
    g_signal_connect_data(window, "destroy", G_CALLBACK(&on_destroy), new Ref{this, label}, &free_ref,
                          GConnectFlags(0));
  }

  std::vector<ScreenArea> screen_areas() override { return gtk::screen_areas(gdk_display_get_default()); }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    // The delay must not be negative, as the cast to guint would wrap it to a very long one.
    gtk::run_later(static_cast<guint>(delay.count()), std::move(task));
  }
  void add_page_script(std::string) override {}
  Status install_menu_bar(const MenuBar&) override { return Error{"not here"}; }
  void open_external(const std::string&, std::function<void(Status)>) override {}
  void post(std::function<void()> task) override { gtk::run_later(0, std::move(task)); }
  void close_main_queue() override {}
  // Holds as long as tests call the runtime from the thread that runs GTK.
  bool on_main_thread() const override { return true; }

 protected:
  // Borrows the GtkWindow and does not destroy it; the test that made the window keeps control of
  // its life.
  struct Window final : NativeWindow {
    explicit Window(GtkWindow* window) : window(window) {}
    GtkWindow* const window;
  };
  // The cast is valid because add puts in nothing but Window objects and make_window_impl never
  // makes one.
  static GtkWindow* gtk_window(NativeWindow& window) { return static_cast<Window&>(window).window; }

  WindowGeometry window_geometry_impl(NativeWindow& window) override {
    return gtk::read_window_geometry(gtk_window(window));
  }
  void set_window_geometry_impl(NativeWindow& window, const WindowGeometryChange& change) override {
    gtk::change_window_geometry(gtk_window(window), change);
  }

  Result<std::unique_ptr<NativeWindow>> make_window_impl(const WindowConfig&) override { return Error{"not here"}; }
  void show_window_impl(NativeWindow&, const WindowConfig&) override {}
  void set_title_impl(NativeWindow&, const std::string&) override {}
  Position outer_position_impl(NativeWindow&) override { return {}; }
  void set_position_impl(NativeWindow&, Position) override {}
  void focus_window_impl(NativeWindow&) override {}
  std::string window_title_impl(const NativeWindow&) const override { return ""; }
  void destroy_window_impl(NativeWindow&) override {}
  void request_close_impl(NativeWindow&) override {}
  void evaluate_script_impl(NativeWindow&, const std::string&) override {}
  void probe_page_impl(NativeWindow&, std::function<void(bool)>) override {}
  void show_dialog_impl(NativeWindow*, DialogRequest, std::function<void(DialogAnswer)>) override {}
  // Returns at once, so a test has to turn GTK's main loop itself to see reports arrive.
  void run_loop_impl() override {}
  void end_loop_impl() override {}

 private:
  // A signal handler gets a single data pointer, so the runtime and the label travel together.
  struct Ref {
    PlainGtkRuntime* runtime;
    std::string label;
  };
  static void on_destroy(GtkWidget*, gpointer data) {
    auto* ref = static_cast<Ref*>(data);
    ref->runtime->window_gone(ref->label);
  }
  static void free_ref(gpointer data, GClosure*) { delete static_cast<Ref*>(data); }
};

}  // namespace qel::testing_gtk

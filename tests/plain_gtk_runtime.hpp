#pragma once
// A runtime over plain GTK windows, with the GTK runtime's geometry calls and reports and
// nothing else: for facilities that follow windows, without web views.

#include <gtk/gtk.h>

#include <functional>
#include <map>

#include "platform/core/runtime.hpp"
#include "platform/gtk/main_loop_gtk.hpp"
#include "platform/gtk/window_geometry_gtk.hpp"

namespace qel::testing_gtk {

class PlainGtkRuntime final : public Runtime {
 public:
  std::function<void(const RunEvent&)> report;  // what the runtime reports of its windows

  // Follows the window under the label until it is destroyed.
  void add(const std::string& label, GtkWindow* window) {
    windows_[label] = window;
    gtk::watch_window_geometry(window, [this, label] { tell({RunEvent::Kind::geometry_changed, label}); });
    g_signal_connect_data(window, "destroy", G_CALLBACK(&on_destroy), new Ref{this, label}, &free_ref,
                          GConnectFlags(0));
  }

  Result<WindowGeometry> window_geometry(const std::string& label) override {
    if (!windows_.count(label)) return Error{"no window"};
    return gtk::read_window_geometry(windows_[label]);
  }
  Status set_window_geometry(const std::string& label, const WindowGeometryChange& change) override {
    if (!windows_.count(label)) return Error{"no window"};
    gtk::change_window_geometry(windows_[label], change);
    return ok_status();
  }
  std::vector<ScreenArea> screen_areas() override { return gtk::screen_areas(gdk_display_get_default()); }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    gtk::run_later(static_cast<guint>(delay.count()), std::move(task));
  }
  bool has_window(const std::string& label) const override { return windows_.count(label) > 0; }
  std::vector<std::string> window_labels() const override {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
  }

  void set_host(RuntimeHost&) override {}
  void add_page_script(std::string) override {}
  Status create_window(const WindowConfig&) override { return Error{"not here"}; }
  Status set_title(const std::string&, const std::string&) override { return Error{"not here"}; }
  Result<Position> outer_position(const std::string&) override { return Error{"not here"}; }
  Status set_position(const std::string&, Position) override { return Error{"not here"}; }
  Status focus_window(const std::string&) override { return Error{"not here"}; }
  Status destroy_window(const std::string&) override { return Error{"not here"}; }
  Status install_menu_bar(const MenuBar&) override { return Error{"not here"}; }
  void evaluate_script(const std::string&, const std::string&) override {}
  void probe_page(const std::string&, std::function<void(bool)>) override {}
  std::string window_title(const std::string&) const override { return ""; }
  void open_external(const std::string&, std::function<void(Status)>) override {}
  void post(std::function<void()> task) override { gtk::run_later(0, std::move(task)); }
  void close_main_queue() override {}
  bool on_main_thread() const override { return true; }
  void run_loop() override {}

 protected:
  Status request_close_impl(const std::string&) override { return Error{"not here"}; }
  void show_dialog_impl(DialogRequest, std::function<void(DialogAnswer)>) override {}

 private:
  struct Ref {
    PlainGtkRuntime* runtime;
    std::string label;
  };
  static void on_destroy(GtkWidget*, gpointer data) {
    auto* ref = static_cast<Ref*>(data);
    ref->runtime->windows_.erase(ref->label);
    ref->runtime->tell({RunEvent::Kind::destroyed, ref->label});
  }
  static void free_ref(gpointer data, GClosure*) { delete static_cast<Ref*>(data); }
  void tell(const RunEvent& event) {
    if (report) report(event);
  }

  std::map<std::string, GtkWindow*> windows_;
};

}  // namespace qel::testing_gtk

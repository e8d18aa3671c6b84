#pragma once
// The Linux runtime: GTK 3 windows hosting WebKit2GTK web views.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/main_queue.hpp"
#include "platform/core/runtime.hpp"
#include "platform/gtk/dialogs_gtk.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/input_order_gtk.hpp"
#include "platform/gtk/ipc_gtk.hpp"
#include "platform/gtk/web_context_gtk.hpp"

namespace qel::gtk {

struct GtkRuntimeOptions {
  bool allow_automation = false;  // WebDriver may drive the web views
  bool mount_probe = false;       // QEL_REPORT_PAGE_MOUNT=1 reports page mounts on stdout
  // Makes the dialogs' presenter once the display is open; none, or none made: the native dialogs.
  std::unique_ptr<DialogPresenter> (*dialogs)() = nullptr;
};

class GtkRuntime final : public Runtime {
 public:
  GtkRuntime(const AppContext& context, const GtkRuntimeOptions& options, std::unique_ptr<DialogPresenter> dialogs);

  void add_page_script(std::string source) override { page_scripts_.push_back(std::move(source)); }
  Status install_menu_bar(const MenuBar& bar) override;
  std::vector<ScreenArea> screen_areas() override;

  void open_external(const std::string& url, std::function<void(Status)> done) override;

  ~GtkRuntime() override;

  void post(std::function<void()> task) override;
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void close_main_queue() override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

 protected:
  Result<std::unique_ptr<NativeWindow>> make_window_impl(const WindowConfig& config) override;
  void show_window_impl(NativeWindow& window, const WindowConfig& config) override;
  void set_title_impl(NativeWindow& window, const std::string& title) override;
  Position outer_position_impl(NativeWindow& window) override;
  void set_position_impl(NativeWindow& window, Position physical) override;
  void focus_window_impl(NativeWindow& window) override;
  std::string window_title_impl(const NativeWindow& window) const override;
  void destroy_window_impl(NativeWindow& window) override;
  void request_close_impl(NativeWindow& window) override;
  WindowGeometry window_geometry_impl(NativeWindow& window) override;
  void set_window_geometry_impl(NativeWindow& window, const WindowGeometryChange& change) override;
  void evaluate_script_impl(NativeWindow& window, const std::string& script) override;
  void probe_page_impl(NativeWindow& window, std::function<void(bool responds)> done) override;
  bool after_input_impl(NativeWindow& window, std::function<void()> act) override;
  void show_dialog_impl(NativeWindow* parent, DialogRequest request, std::function<void(DialogAnswer)> done) override;
  void run_loop_impl() override;
  void end_loop_impl() override;

 private:
  struct Window final : NativeWindow {
    GtkWindow* window = nullptr;  // owned by GTK until destroyed
    WebKitWebView* view = nullptr;
    GtkBox* layout = nullptr;  // the menu bar above the web view
    GObjectPtr<GtkAccelGroup> shortcuts;
    GObjectPtr<GCancellable> probes;  // cancelled as the window goes
    double min_width = 0;
    double min_height = 0;
    bool has_menu_bar = false;
    std::string label;
    std::unique_ptr<ViewInput> input;  // keys, pointer input and commands in the order given
  };
  struct Callbacks;

  // The GTK parts of a window, as Runtime keeps them for it.
  static Window& parts(NativeWindow& window);
  static const Window& parts(const NativeWindow& window);

  WebKitWebView* new_web_view(const std::string& label);
  const Window* find(const std::string& label) const;
  Window* find(const std::string& label);
  std::string label_of(WebKitWebView* view) const;
  void receive_call(WebKitURISchemeRequest* request);
  void forget(const std::string& label);
  void attach_menu_bar(Window& window);
  void close_in_order(const std::string& label);

  const AppContext& app_;
  const bool allow_automation_;
  const std::thread::id main_thread_;
  WebContext web_context_;
  IpcChannel ipc_;
  std::unique_ptr<DialogPresenter> dialogs_;
  const bool mount_probe_;
  std::vector<std::string> page_scripts_;
  std::optional<MenuBar> menu_bar_;

  MainQueue main_queue_;
};

// Opens the display; none when there is no display.
std::unique_ptr<Runtime> make_gtk_runtime(const AppContext& context, const GtkRuntimeOptions& options);

}  // namespace qel::gtk

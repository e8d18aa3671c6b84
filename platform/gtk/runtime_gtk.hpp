#pragma once
// The Linux runtime: GTK 3 windows hosting WebKit2GTK web views.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/keys_ahead.hpp"
#include "platform/core/main_queue.hpp"
#include "platform/core/runtime.hpp"
#include "platform/gtk/dialogs_gtk.hpp"
#include "platform/gtk/gobject_ptr.hpp"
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

  void set_host(RuntimeHost& host) override { host_ = &host; }
  void add_page_script(std::string source) override { page_scripts_.push_back(std::move(source)); }

  Status create_window(const WindowConfig& window) override;
  bool has_window(const std::string& label) const override { return windows_.count(label) > 0; }
  std::vector<std::string> window_labels() const override;
  Status set_title(const std::string& label, const std::string& title) override;
  Result<Position> outer_position(const std::string& label) override;
  Status set_position(const std::string& label, Position physical) override;
  Status focus_window(const std::string& label) override;
  std::string window_title(const std::string& label) const override;
  Status destroy_window(const std::string& label) override;
  Status install_menu_bar(const MenuBar& bar) override;
  Result<WindowGeometry> window_geometry(const std::string& label) override;
  Status set_window_geometry(const std::string& label, const WindowGeometryChange& change) override;
  std::vector<ScreenArea> screen_areas() override;
  void evaluate_script(const std::string& label, const std::string& script) override;
  void probe_page(const std::string& label, std::function<void(bool responds)> done) override;

  void open_external(const std::string& url, std::function<void(Status)> done) override;

  ~GtkRuntime() override;

  void post(std::function<void()> task) override;
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void close_main_queue() override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

  void run_loop() override;

 protected:
  Status request_close_impl(const std::string& label) override;
  void show_dialog_impl(DialogRequest request, std::function<void(DialogAnswer)> done) override;

 private:
  struct Window {
    GtkWindow* window;  // owned by GTK until destroyed
    WebKitWebView* view;
    GtkBox* layout;  // the menu bar above the web view
    GObjectPtr<GtkAccelGroup> shortcuts;
    GObjectPtr<GCancellable> probes;  // cancelled as the window goes
    double min_width = 0;
    double min_height = 0;
    bool has_menu_bar = false;
    KeysAhead keys_ahead;  // menu shortcuts held behind the keys typed before them
  };
  struct Callbacks;

  WebKitWebView* new_web_view(const std::string& label);
  const Window* find(const std::string& label) const;
  Window* find(const std::string& label);
  std::string label_of(WebKitWebView* view) const;
  void receive_call(WebKitURISchemeRequest* request);
  void forget(const std::string& label);
  void attach_menu_bar(Window& window);
  void after_keys_typed(WebKitWebView* view, std::function<void()> action);

  const AppContext& app_;
  const bool allow_automation_;
  const std::thread::id main_thread_;
  WebContext web_context_;
  IpcChannel ipc_;
  std::unique_ptr<DialogPresenter> dialogs_;
  const bool mount_probe_;
  RuntimeHost* host_ = nullptr;
  std::vector<std::string> page_scripts_;
  std::map<std::string, Window> windows_;
  std::optional<MenuBar> menu_bar_;
  bool running_ = false;

  MainQueue main_queue_;
};

// Opens the display; none when there is no display.
std::unique_ptr<Runtime> make_gtk_runtime(const AppContext& context, const GtkRuntimeOptions& options);

}  // namespace qel::gtk

#pragma once
// The Linux runtime: GTK 3 windows hosting WebKit2GTK web views.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "platform/core/build_settings.hpp"
#include "platform/core/runtime.hpp"
#include "platform/gtk/web_context_gtk.hpp"

namespace qel::gtk {

class GtkRuntime final : public Runtime {
 public:
  GtkRuntime(const AppContext& context, const BuildSettings& settings);

  Status create_window(const WindowConfig& window) override;
  void run_loop(std::function<void(const RunEvent&)> on_event) override;

 private:
  struct Window {
    GtkWindow* window;  // owned by GTK until destroyed
    WebKitWebView* view;
  };
  struct Callbacks;

  WebKitWebView* new_web_view();
  void report(RunEvent::Kind kind, const std::string& label);
  void forget(const std::string& label);

  const AppContext& app_;
  const BuildSettings& settings_;
  WebContext web_context_;
  std::map<std::string, Window> windows_;
  std::function<void(const RunEvent&)> on_event_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
};

std::unique_ptr<Runtime> make_gtk_runtime(const AppContext& context, const BuildSettings& settings);

}  // namespace qel::gtk

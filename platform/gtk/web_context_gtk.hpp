#pragma once
// The one web context that every window's web view shares: persistent website data under
// the identifier's folder, the app scheme serving the page from the asset table, and the
// rendering policy (QEL_RENDERING over the program's choice) with the views' settings.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/core/app_config.hpp"
#include "platform/core/app_origin.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/rendering_gtk.hpp"

namespace qel::gtk {

// The address that a window's configured url is loaded at; "index.html" opens as "/".
std::string app_address(const std::string& url);

class WebContext {
 public:
  explicit WebContext(const AppContext& context);
  WebKitWebContext* get() const { return context_.get(); }
  // The settings that every view of the context is made with.
  WebKitSettings* view_settings() const { return view_settings_.get(); }

  // Receives the requests to the IPC path; assets answer every other path.
  void set_ipc_handler(std::function<void(WebKitURISchemeRequest*)> handler) { ipc_ = std::move(handler); }

 private:
  static void on_app_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  void answer_asset(WebKitURISchemeRequest* request) const;

  const AppContext& app_;
  std::function<void(WebKitURISchemeRequest*)> ipc_;
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitSettings> view_settings_;
};

}  // namespace qel::gtk

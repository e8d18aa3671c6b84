#pragma once
// The one web context that every window's web view shares: persistent website data under
// the identifier's folder, and the app scheme serving the page from the asset table.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/core/app_config.hpp"
#include "platform/core/app_origin.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

// The address that a window's configured url is loaded at; "index.html" opens as "/".
std::string app_address(const std::string& url);

class WebContext {
 public:
  explicit WebContext(const AppContext& context);
  WebKitWebContext* get() const { return context_.get(); }

  // Receives the requests to the IPC path; assets answer every other path.
  void set_ipc_handler(std::function<void(WebKitURISchemeRequest*)> handler) { ipc_ = std::move(handler); }

 private:
  static void on_app_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  void answer_asset(WebKitURISchemeRequest* request) const;

  const AppContext& app_;
  std::function<void(WebKitURISchemeRequest*)> ipc_;
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
};

}  // namespace qel::gtk

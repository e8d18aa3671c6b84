/*
 * Opens a WebKit context to automation and serves the sessions started on it. allow_automation
 * puts the name, version and view lookup in one heap object; on_started gives the session the
 * first two and connects on_create_view, which uses the same object to find the view.
 */
#include "platform/gtk/automation_gtk.hpp"

#include <string>

#include "platform/core/automation.hpp"

namespace qel::gtk {
namespace {

struct Driven {
  std::string name;
  SemVer version;
  ViewOf view_of;
};

WebKitWebView* on_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Driven*>(data)->view_of(std::string(kFirstDrivenWindow));
}

void on_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* driven = static_cast<Driven*>(data);
  auto* info = webkit_application_info_new();
  webkit_application_info_set_name(info, driven->name.c_str());
  webkit_application_info_set_version(info, driven->version.major, driven->version.minor, driven->version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The session only borrows the object, so the context's handler has to stay connected for as
  // long as the session can ask for a view.
  g_signal_connect(session, "create-web-view", G_CALLBACK(&on_create_view), driven);
}

}  // namespace

void allow_automation(WebKitWebContext* context, const AppContext& app, ViewOf view_of) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  auto* driven = new Driven{app.config.product_name, app.package.version, std::move(view_of)};
  // The closure owns the object and deletes it when the handler goes away with the context or is
  // disconnected.
  g_signal_connect_data(context, "automation-started", G_CALLBACK(&on_started), driven,
                        [](gpointer data, GClosure*) { delete static_cast<Driven*>(data); }, GConnectFlags(0));
}

}  // namespace qel::gtk

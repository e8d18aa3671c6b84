// The least WebKitGTK host that shows the page build the way the program does: one window,
// the same data and cache folders, the app scheme answered from the same asset table, the
// same start-up script, and the least answer to each call the page makes while it starts.
// The program's menu bar, facilities, window records and updater are left out.
//
//   minimal-host [--windows=N] [--shared]
// --windows=N: N windows showing the page (1); --shared: their views share the first one's web
// process instead of one web process each, as the program has it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "embedded_scripts.hpp"
#include "platform/core/app_origin.hpp"
#include "platform/core/asset_serving.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/mount_probe_gtk.hpp"

namespace {

using qel::gtk::adopt;

void respond(WebKitURISchemeRequest* request, guint status, const std::string& type, std::string_view body) {
  qel::gtk::GBytesPtr bytes(g_bytes_new(body.data(), body.size()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The page's start-up calls: its listeners get numbers, everything else it asks for is absent.
// Any other call is refused as the program refuses an unknown command, and named on stderr.
void answer_call(WebKitURISchemeRequest* request, std::string_view path) {
  static int next_listener = 1;
  qel::gtk::GCharPtr unescaped(g_uri_unescape_string(std::string(path.substr(qel::kIpcPath.size())).c_str(), nullptr));
  const std::string command = unescaped ? unescaped.get() : "";
  if (command == "plugin:event|listen")
    return respond(request, 200, "application/json", std::to_string(next_listener++));
  if (command == "plugin:event|unlisten" || command == "get_pending_file" || command == "get_pending_xml" ||
      command == "plugin:window|set_title")
    return respond(request, 200, "application/json", "null");
  std::fprintf(stderr, "minimal host: no answer to %s\n", command.c_str());
  respond(request, 400, "text/plain", "command " + command + " not found");
}

void answer(WebKitURISchemeRequest* request, gpointer table) {
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path.starts_with(qel::kIpcPath)) return answer_call(request, path);
  auto asset = qel::serve_asset(*static_cast<qel::AssetTable*>(table), path);
  if (!asset) return respond(request, 404, "text/plain", "no such asset");
  respond(request, 200, asset->content_type, asset->bytes);
}

void add_startup_script(WebKitUserContentManager* content) {
  const std::string source = std::string(qel::embedded::window_bootstrap_js()) + "(" + nlohmann::json("main").dump() + ");";
  const std::string app_pages = std::string(qel::kAppOrigin) + "/*";
  const gchar* allow[] = {app_pages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  static qel::AssetTable table = qel::interface_asset_table();
  qel::gtk::GCharPtr data(g_build_filename(g_get_user_data_dir(), "qel-minimal-host", nullptr));
  qel::gtk::GCharPtr cache(g_build_filename(g_get_user_cache_dir(), "qel-minimal-host", nullptr));
  auto manager = adopt(webkit_website_data_manager_new("base-data-directory", data.get(), "base-cache-directory",
                                                       cache.get(), nullptr));
  auto context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, "qel");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "qel");
  webkit_web_context_register_uri_scheme(context.get(), "qel", answer, &table, nullptr);

  int windows = 1;
  bool shared = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--windows=")) windows = std::max(1, std::atoi(argv[i] + 10));
    if (arg == "--shared") shared = true;
  }
  auto content = adopt(webkit_user_content_manager_new());
  add_startup_script(content.get());
  qel::gtk::install_mount_probe(content.get());
  WebKitWebView* first = nullptr;
  for (int i = 0; i < windows; ++i) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = shared && first
        ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "user-content-manager", content.get(), nullptr))
        : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                  content.get(), nullptr));
    if (!first) first = WEBKIT_WEB_VIEW(view);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "qel://localhost/");
    gtk_widget_show_all(window);
  }
  gtk_main();
  return 0;
}

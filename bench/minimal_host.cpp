// The least WebKitGTK host that shows the page build the way the program does: one window,
// the same data and cache folders, the app scheme answered from the same asset table, the
// same start-up script, the same rendering policy (QEL_RENDERING), and the least answer to
// each call the page makes while it starts.
// The program's menu bar, facilities, window records and updater are left out.
//
//   minimal-host [--windows=N] [--shared] [--import-beside=FILE]
// --windows=N: N windows showing the page (1); --shared: their views share the first one's web
// process instead of one web process each, as the program has it.
// --import-beside=FILE: once the N pages have mounted, one more window opens with FILE's text
// handed to it, as a document opened in a new window; when its page has shown it and goes on
// to listen for the shell's events, the longest that a timer of the N windows waited meanwhile
// is printed ("longest-wait <ms> import <ms>": the further window's start-up and import
// included) and the host quits.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "embedded_scripts.hpp"
#include "platform/core/app_origin.hpp"
#include "platform/core/asset_serving.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/mount_probe_gtk.hpp"
#include "platform/gtk/rendering_gtk.hpp"

namespace {

using qel::gtk::adopt;

struct Host {
  qel::AssetTable table = qel::interface_asset_table();
  qel::gtk::GObjectPtr<WebKitWebContext> context;
  qel::gtk::GObjectPtr<WebKitUserContentManager> content;
  qel::gtk::GObjectPtr<WebKitSettings> settings;
  bool shared = false;
  int windows = 1;
  int mounted = 0;
  std::vector<WebKitWebView*> views;
  // --import-beside: the text handed to the extra window, that window, and when it opened.
  std::string handed_xml;
  WebKitWebView* importing = nullptr;
  bool handed_over = false;
  gint64 import_started = 0;
  int probes_started = 0;
  int waits_pending = 0;
  double longest_wait_ms = 0;
};

// A call's answer carries its type as a header too, as the program's do: the page reads JSON
// only from an answer whose Content-Type header says so.
enum class Headers { none, of_a_call };

void respond(WebKitURISchemeRequest* request, guint status, const std::string& type, std::string_view body,
             Headers headers = Headers::of_a_call) {
  qel::gtk::GBytesPtr bytes(g_bytes_new(body.data(), body.size()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  if (headers == Headers::of_a_call) {
    SoupMessageHeaders* fields = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(fields, "Content-Type", type.c_str());
    soup_message_headers_append(fields, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), fields);  // takes the headers over
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The page's start-up calls: its listeners get numbers, everything else it asks for is absent
// (but for the text handed to the --import-beside window). Any other call is refused as the
// program refuses an unknown command, and named on stderr.
void answer_call(Host& host, WebKitURISchemeRequest* request, std::string_view path);

void answer(WebKitURISchemeRequest* request, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path.starts_with(qel::kIpcPath)) return answer_call(host, request, path);
  auto asset = qel::serve_asset(host.table, path);
  if (!asset) return respond(request, 404, "text/plain", "no such asset", Headers::none);
  respond(request, 200, asset->content_type, asset->bytes, Headers::none);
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

WebKitWebView* open_window(Host& host) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  // Cascaded as the program opens its windows, so that none hides another completely.
  const int place = static_cast<int>(host.views.size());
  gtk_window_move(GTK_WINDOW(window), 40 * place, 30 * place);
  WebKitWebView* first = host.views.empty() ? nullptr : host.views.front();
  GtkWidget* view = host.shared && first
      ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "settings", host.settings.get(),
                                "user-content-manager", host.content.get(), nullptr))
      : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.context.get(), "settings",
                                host.settings.get(), "user-content-manager", host.content.get(), nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "qel://localhost/");
  gtk_widget_show_all(window);
  host.views.push_back(WEBKIT_WEB_VIEW(view));
  return WEBKIT_WEB_VIEW(view);
}

// Each of the first windows records the longest gap between the ticks of a 10 ms timer: the
// longest that an event of that window (a key press, a click) would have waited.
constexpr std::string_view kWaitProbe = R"((() => {
  window.qelLastTick = performance.now();
  window.qelLongestWait = 0;
  setInterval(() => {
    const now = performance.now();
    window.qelLongestWait = Math.max(window.qelLongestWait, now - window.qelLastTick);
    window.qelLastTick = now;
  }, 10);
})();)";
// The wait so far includes the one going on when it is read.
constexpr std::string_view kWaitRead = "Math.max(window.qelLongestWait, performance.now() - window.qelLastTick)";

void run_script(WebKitWebView* view, std::string_view source, GAsyncReadyCallback done, gpointer data) {
  webkit_web_view_evaluate_javascript(view, source.data(), static_cast<gssize>(source.size()), nullptr, nullptr,
                                      nullptr, done, data);
}

void on_wait_read(GObject* view, GAsyncResult* result, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  g_autoptr(GError) error = nullptr;
  auto value = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
  if (value) host.longest_wait_ms = std::max(host.longest_wait_ms, jsc_value_to_double(value.get()));
  if (error) std::fprintf(stderr, "minimal host: the wait probe could not be read: %s\n", error->message);
  if (--host.waits_pending > 0) return;
  std::printf("longest-wait %.1f import %.1f\n", host.longest_wait_ms,
              static_cast<double>(g_get_monotonic_time() - host.import_started) / 1000.0);
  std::fflush(stdout);
  gtk_main_quit();
}

// The extra window's page has imported what it was handed and listens for the shell's events.
void read_waits(Host& host) {
  host.waits_pending = host.windows;
  for (int i = 0; i < host.windows; ++i)
    run_script(host.views[static_cast<size_t>(i)], kWaitRead, &on_wait_read, &host);
}

gboolean open_importing_window(gpointer data) {
  auto& host = *static_cast<Host*>(data);
  host.import_started = g_get_monotonic_time();
  host.importing = open_window(host);
  return G_SOURCE_REMOVE;
}

// Once every probe runs (and has ticked a while), the further window opens.
void on_probe_started(GObject* view, GAsyncResult* result, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  g_autoptr(GError) error = nullptr;
  auto value = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
  if (error) std::fprintf(stderr, "minimal host: the wait probe did not start: %s\n", error->message);
  if (++host.probes_started == host.windows) g_timeout_add(300, &open_importing_window, &host);
}

void on_mounted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (++host.mounted != host.windows || host.handed_xml.empty()) return;
  for (WebKitWebView* view : host.views) run_script(view, kWaitProbe, &on_probe_started, &host);
}

void answer_call(Host& host, WebKitURISchemeRequest* request, std::string_view path) {
  static int next_listener = 1;
  qel::gtk::GCharPtr unescaped(g_uri_unescape_string(std::string(path.substr(qel::kIpcPath.size())).c_str(), nullptr));
  const std::string command = unescaped ? unescaped.get() : "";
  const bool from_importing = host.importing && webkit_uri_scheme_request_get_web_view(request) == host.importing;
  if (command == "plugin:event|listen") {
    // The page asks for its events once the document handed to it is shown.
    if (from_importing && host.handed_over && host.waits_pending == 0) read_waits(host);
    return respond(request, 200, "application/json", std::to_string(next_listener++));
  }
  if (command == "get_pending_xml" && from_importing) {
    host.handed_over = true;
    return respond(request, 200, "application/json", nlohmann::json(host.handed_xml).dump());
  }
  if (command == "plugin:event|unlisten" || command == "get_pending_file" || command == "get_pending_xml" ||
      command == "plugin:window|set_title")
    return respond(request, 200, "application/json", "null");
  std::fprintf(stderr, "minimal host: no answer to %s\n", command.c_str());
  respond(request, 400, "text/plain", "command " + command + " not found");
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  static Host host;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--windows=")) host.windows = std::max(1, std::atoi(argv[i] + 10));
    if (arg == "--shared") host.shared = true;
    if (arg.starts_with("--import-beside=")) host.handed_xml = read_file(argv[i] + 16);
  }
  qel::gtk::GCharPtr data(g_build_filename(g_get_user_data_dir(), "qel-minimal-host", nullptr));
  qel::gtk::GCharPtr cache(g_build_filename(g_get_user_cache_dir(), "qel-minimal-host", nullptr));
  auto manager = adopt(webkit_website_data_manager_new("base-data-directory", data.get(), "base-cache-directory",
                                                       cache.get(), nullptr));
  // The program's rendering policy, or the one QEL_RENDERING names, as the program takes it.
  const qel::RenderingPolicy rendering = qel::gtk::rendering_policy_from_environment();
  host.context = qel::gtk::new_web_context(manager.get(), rendering);
  host.settings = qel::gtk::new_view_settings(rendering);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(host.context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, "qel");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "qel");
  webkit_web_context_register_uri_scheme(host.context.get(), "qel", answer, &host, nullptr);

  host.content = adopt(webkit_user_content_manager_new());
  add_startup_script(host.content.get());
  qel::gtk::install_mount_probe(host.content.get());
  g_signal_connect(host.content.get(), "script-message-received::qelPageMounted", G_CALLBACK(&on_mounted), &host);
  for (int i = 0; i < host.windows; ++i) open_window(host);
  gtk_main();
  return 0;
}

// The least WebKitGTK host that shows the page build the way the program does: one window,
// a persistent data folder, the app scheme answered from the same asset table.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/core/asset_serving.hpp"
#include "platform/gtk/mount_probe_gtk.hpp"

static void answer(WebKitURISchemeRequest* request, gpointer table) {
  auto asset = qel::serve_asset(*static_cast<qel::AssetTable*>(table), webkit_uri_scheme_request_get_path(request));
  GBytes* bytes = g_bytes_new(asset->bytes.data(), asset->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  static qel::AssetTable table = qel::interface_asset_table();
  gchar* data = g_build_filename(g_get_user_data_dir(), "qel-minimal-host", nullptr);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data, nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "qel");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "qel");
  webkit_web_context_register_uri_scheme(context, "qel", answer, &table, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  qel::gtk::install_mount_probe(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "qel://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  g_free(data);
  return 0;
}

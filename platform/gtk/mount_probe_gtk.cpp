/*
 * Injects a small script and prints a line with GLib's monotonic time in microseconds when the
 * script's message arrives from the page.
 */
#include "platform/gtk/mount_probe_gtk.hpp"

#include <cstdio>
#include <string>

#include "embedded_scripts.hpp"
#include "platform/gtk/page_scripts_gtk.hpp"

namespace qel::gtk {
namespace {

void on_mounted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::printf("page-mounted %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  // Flushed at once, since output to a pipe would otherwise wait in a buffer.
  std::fflush(stdout);
}

}  // namespace

void install_mount_probe(WebKitUserContentManager* content) {
  inject_page_script(content, {std::string(embedded::mount_probe_js()), false});
  g_signal_connect(content, "script-message-received::qelPageMounted", G_CALLBACK(&on_mounted), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "qelPageMounted");
}

}  // namespace qel::gtk

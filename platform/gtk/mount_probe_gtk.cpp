#include "platform/gtk/mount_probe_gtk.hpp"

#include <cstdio>
#include <string>

#include "embedded_scripts.hpp"

namespace qel::gtk {
namespace {

void on_mounted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::printf("page-mounted %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  std::fflush(stdout);
}

}  // namespace

void install_mount_probe(WebKitUserContentManager* content) {
  std::string source(embedded::mount_probe_js());
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-received::qelPageMounted", G_CALLBACK(&on_mounted), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "qelPageMounted");
}

}  // namespace qel::gtk

#include "platform/gtk/keys_ahead_gtk.hpp"

#include <string>

#include "embedded_scripts.hpp"
#include "platform/core/app_origin.hpp"

namespace qel::gtk {
namespace {

using Taken = std::function<void(KeysAhead::Mark)>;

void on_taken(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_number(value)) return;
  const double count = jsc_value_to_double(value);
  if (count >= 1) (*static_cast<Taken*>(data))(static_cast<KeysAhead::Mark>(count));
}

void free_taken(gpointer data, GClosure*) { delete static_cast<Taken*>(data); }

GdkEventPtr key_like(const GdkEvent& shortcut, GdkEventType type) {
  GdkEventPtr key(gdk_event_copy(&shortcut));
  key->key.type = type;
  key->key.keyval = GDK_KEY_F24;
  key->key.state = 0;
  key->key.is_modifier = 0;
  g_free(key->key.string);
  key->key.string = g_strdup("");
  key->key.length = 0;
  return key;
}

}  // namespace

void take_marks_in_page(WebKitUserContentManager* content, Taken taken) {
  const std::string source(embedded::keys_ahead_js());
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const gchar* allow[] = {app_pages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect_data(content, "script-message-received::qelMarksTaken", G_CALLBACK(&on_taken),
                        new Taken(std::move(taken)), &free_taken, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(content, "qelMarksTaken");
}

GdkEventPtr shortcut_ahead_of_page(GtkWindow* window, WebKitWebView* view) {
  GdkEventPtr current(gtk_get_current_event());
  if (!current || current->type != GDK_KEY_PRESS) return nullptr;
  if (gtk_window_get_focus(window) != GTK_WIDGET(view) || !gtk_widget_get_realized(GTK_WIDGET(view))) return nullptr;
  return current;
}

void send_mark(WebKitWebView* view, const GdkEvent& shortcut) {
  gtk_widget_event(GTK_WIDGET(view), key_like(shortcut, GDK_KEY_PRESS).get());
  gtk_widget_event(GTK_WIDGET(view), key_like(shortcut, GDK_KEY_RELEASE).get());
}

}  // namespace qel::gtk

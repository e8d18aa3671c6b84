/*
 * Wraps a page script in WebKit's form and adds it to a content manager, to run in the top frame
 * as the document starts.
 */
#include "platform/gtk/page_scripts_gtk.hpp"

namespace qel::gtk {

void inject_page_script(WebKitUserContentManager* content, const PageScript& page_script) {
  const std::string app_pages = app_page_pattern();
  // WebKit wants a null-terminated list; given none, it runs the script on every address.
  const gchar* allow[] = {app_pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(page_script.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, page_script.app_pages_only ? allow : nullptr,
                             nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace qel::gtk

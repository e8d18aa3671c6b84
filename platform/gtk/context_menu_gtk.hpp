#pragma once
// The web view's own context menu, without the items that would leave or reload the page
// (and with it the document) behind the page's back.

#include <webkit2/webkit2.h>

namespace qel::gtk {

void trim_context_menu(WebKitWebView* view);

// Removes those items from a menu about to be shown.
void remove_page_leaving_items(WebKitContextMenu* menu);

}  // namespace qel::gtk

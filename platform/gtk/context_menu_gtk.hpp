#pragma once
// The web view's own context menu, without the items that leave the page
// (platform/core/page_context_menu.hpp).

#include <webkit2/webkit2.h>

namespace qel::gtk {

void trim_context_menu(WebKitWebView* view);

// Removes those items from a menu about to be shown.
void remove_page_leaving_items(WebKitContextMenu* menu);

}  // namespace qel::gtk

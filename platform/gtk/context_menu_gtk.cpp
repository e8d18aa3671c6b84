/*
 * Takes the items that leave the page out of a web view's context menu just before it is shown.
 * trim_context_menu connects the handler, which lets remove_page_leaving_items edit the menu in
 * place and then suppresses it if it is empty. Which actions leave the page is decided by the
 * core's leaves_the_page, on the enum that action_of translates to.
 */
#include "platform/gtk/context_menu_gtk.hpp"

#include "platform/core/page_context_menu.hpp"

namespace qel::gtk {
namespace {

ContextMenuAction action_of(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK: return ContextMenuAction::go_back;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD: return ContextMenuAction::go_forward;
    case WEBKIT_CONTEXT_MENU_ACTION_STOP: return ContextMenuAction::stop;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD: return ContextMenuAction::reload;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK: return ContextMenuAction::open_link;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW: return ContextMenuAction::open_link_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW: return ContextMenuAction::open_frame_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW: return ContextMenuAction::open_image_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW: return ContextMenuAction::open_video_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW: return ContextMenuAction::open_audio_in_new_window;
    // Stock actions not listed above, and items that are no stock action, arrive at the core's
    // rule as `other`. An action that the rule is to tell apart needs its own case here.
    default: return ContextMenuAction::other;
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  remove_page_leaving_items(menu);
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: show no menu
}

}  // namespace

void remove_page_leaving_items(WebKitContextMenu* menu) {
  // Removing an entry changes the menu's own list, so the loop walks a copy. The copy is shallow:
  // it shares the items and has its own links, and those links are all that g_list_free releases
  // afterwards.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* item = items; item; item = item->next) {
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    if (leaves_the_page(action_of(webkit_context_menu_item_get_stock_action(entry))))
      webkit_context_menu_remove(menu, entry);
  }
  g_list_free(items);
}

void trim_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(&on_context_menu), nullptr);
}

}  // namespace qel::gtk

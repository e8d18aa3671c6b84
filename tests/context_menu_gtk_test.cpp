/*
 * Builds a WebKit context menu from stock actions, filters it in place and compares the actions
 * left, order included.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gtk/context_menu_gtk.hpp"
#include "platform/gtk/gobject_ptr.hpp"

using namespace qel::gtk;

TEST(ContextMenu, KeepsEditingItemsAndDropsThoseThatLeaveOrReloadThePage) {
  auto menu = adopt(webkit_context_menu_new());
  // Items to drop stand next to each other twice, as with go forward and reload, so a removal that
  // skips the following item would leave one behind.
  for (auto action : {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_COPY,
                      WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
                      WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_STOP,
                      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL})
    webkit_context_menu_append(menu.get(), webkit_context_menu_item_new_from_stock_action(action));

  remove_page_leaving_items(menu.get());

  std::vector<WebKitContextMenuAction> left;
  // The list belongs to the menu, so it is walked here but not freed.
  for (GList* item = webkit_context_menu_get_items(menu.get()); item; item = item->next)
    left.push_back(webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(item->data)));
  EXPECT_EQ(left, (std::vector<WebKitContextMenuAction>{WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                                                        WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}));
}

#pragma once
// A menu bar read from its table (config/menu.json): submenus of entries, each "separator", a
// predefined item {"predefined": kind, "label"?} or an own item {"id", "label", "accelerator"?,
// "event"?}. The page reads the same table for its commands and keys; what only the page uses
// ("command", "keys", "pageOnly") is not looked at here.

#include <string_view>

#include "platform/core/menu.hpp"
#include "platform/core/result.hpp"

namespace qel {

// The bar of the table's "menuBar", or what is wrong with the table.
Result<MenuBar> read_menu_table(std::string_view json);

}  // namespace qel

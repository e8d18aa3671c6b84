#pragma once
// The shell's native menu bar, as data for the menu facility.

#include "platform/core/app.hpp"
#include "platform/core/menu.hpp"

namespace qel {

MenuBar shell_menu_bar();

// Installs the shell's menu bar for the whole application, then registers
// handle_menu_event for its own items.
Status build_menu(App& app);

}  // namespace qel

#pragma once
// The shell's native menu bar, as data for the menu facility.

#include "platform/core/menu.hpp"

namespace qel {

MenuBar shell_menu_bar();

}  // namespace qel

#pragma once
// The shell's native menu bar and where a pick of one of its own items goes.
//
// The items, their ids, accelerators and events are the table config/menu.json, which the page
// reads too (ui/src/lib/app/page-commands.ts). Each window binds the accelerators in its own
// accelerator group (platform/gtk/menu_bar_gtk.cpp), so Ctrl+S picks "file-save" and never
// reaches the page as a key. The pick comes here with the window it was made in, waits there
// until every key and click the user gave that window before it has reached the page
// (Runtime::after_input, platform/core/input_order.hpp), and then sends the item's event
// ("menu:file-save") to that window's page, which runs its command. "file-close" is the one item
// the shell carries out itself: the window's close request.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/app.hpp"
#include "platform/core/menu.hpp"

namespace qel {

// The bar of config/menu.json, as compiled into the program.
const MenuBar& shell_menu_bar();

// Installs the shell's menu bar for the whole application, then registers
// handle_menu_event for its own items.
Status build_menu(App& app);

struct MenuRoute {
  enum class Action { emit, close };
  Action action;
  std::string label;  // the window acted on
  std::string event;  // for emit: the event name

  bool operator==(const MenuRoute&) const = default;
};

// The event of the shell menu bar's item `id`; none for ids without an event (including "file-close").
std::optional<std::string_view> menu_event_name(std::string_view id);

// Decides the route for the item `id`: the window `given` in which it was picked, or nothing when
// that has gone since. Without a given window: the window `last_focused` if it exists, else
// "main", else nothing. An id that is not an item of the shell's menu bar gives nothing.
std::optional<MenuRoute> route_menu_selection(std::string_view id, const std::string& given,
                                              const std::string& last_focused,
                                              const std::function<bool(const std::string&)>& window_exists);

// The platform's menu callback: the item `id` picked in the window `given` (empty when the
// runtime cannot tell) goes where route_menu_selection says, once that window's input is in.
void handle_menu_event(App& app, const std::string& given, const std::string& id);

}  // namespace qel

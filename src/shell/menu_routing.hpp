#pragma once
// Where a selection of one of the menu bar's own items goes: an event to one window, or
// that window's ordinary close request.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/app.hpp"

namespace qel {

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

/*
 * Turns a picked menu item into a target window and an action, without touching the application:
 * the caller supplies the window test and carries out the route. The window is settled first, then
 * the item.
 */
#include "src/lib/menu_routing.hpp"

#include <utility>
#include <variant>

#include "src/lib/menu_bar.hpp"

namespace qel {
namespace {

// The one item the shell acts on itself: it closes the window instead of sending an event.
constexpr std::string_view kCloseId = "file-close";

}  // namespace

std::optional<std::string_view> menu_event_name(std::string_view id) {
  // Built on the first call and kept until the program ends, so the returned view of an item's
  // event stays valid.
  static const MenuBar bar = shell_menu_bar();
  for (const Submenu& submenu : bar.submenus)
    for (const MenuEntry& entry : submenu.entries)
      if (const auto* item = std::get_if<OwnItem>(&entry); item && item->id == id && !item->event.empty())
        return item->event;
  return std::nullopt;
}

std::optional<MenuRoute> route_menu_selection(std::string_view id, const std::string& given,
                                              const std::string& last_focused,
                                              const std::function<bool(const std::string&)>& window_exists) {
  std::string label;
  if (!given.empty()) {
    // A named window that has gone drops the selection; it is not redirected to another window.
    if (!window_exists(given)) return std::nullopt;
    label = given;
  } else if (window_exists(last_focused))
    label = last_focused;
  else if (window_exists("main"))
    label = "main";
  else
    return std::nullopt;

  // Tested before the event lookup, so closing needs no event on its item.
  if (id == kCloseId) return MenuRoute{MenuRoute::Action::close, std::move(label), {}};
  if (auto event = menu_event_name(id))
    return MenuRoute{MenuRoute::Action::emit, std::move(label), std::string(*event)};
  // The id is unknown or its item has no event.
  return std::nullopt;
}

}  // namespace qel

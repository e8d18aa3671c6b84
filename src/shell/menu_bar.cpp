/*
 * Installs the compiled menu table as the application's menu bar and turns each pick into an
 * action on one window. The table is parsed once and then serves both the installation and the
 * lookup of event names. A pick first gets its target window, then its action: a close request, or
 * an event sent after that window's pending input. The choice of route is kept apart from the App,
 * which supplies the focused label and the window check.
 */
#include "src/shell/menu_bar.hpp"

#include <utility>
#include <variant>

#include "platform/core/compiled_config.hpp"
#include "platform/core/fatal.hpp"
#include "platform/core/menu_table.hpp"
#include "src/shell/records.hpp"

namespace qel {
namespace {

// The one item the shell acts on itself: it closes the window instead of sending an event.
constexpr std::string_view kCloseId = "file-close";

}  // namespace

const MenuBar& shell_menu_bar() {
  // The first call parses the table; a bad one ends the process, so callers never receive a
  // partial bar.
  static const MenuBar bar = [] {
    auto read = read_menu_table(compiled_menu_json());
    if (!read) exit_fatally("invalid menu table: " + read.error());
    return read.take();
  }();
  return bar;
}

Status build_menu(App& app) {
  // The handler is registered only after the installation has succeeded.
  if (auto installed = app.runtime().install_menu_bar(shell_menu_bar()); !installed) return installed;
  app.on_menu_event(&handle_menu_event);
  return ok_status();
}

std::optional<std::string_view> menu_event_name(std::string_view id) {
  // An item with an empty event is passed over, so it looks the same to the caller as an unknown
  // id.
  for (const Submenu& submenu : shell_menu_bar().submenus)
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
    // A window that has gone does not fall back to another one, which would apply the pick to the
    // wrong document.
    if (!window_exists(given)) return std::nullopt;
    label = given;
  } else if (window_exists(last_focused))
    label = last_focused;
  else if (window_exists("main"))
    label = "main";
  else
    return std::nullopt;

  // The close item is tested first because it has no event, and the lookup below would drop it.
  if (id == kCloseId) return MenuRoute{MenuRoute::Action::close, std::move(label), {}};
  if (auto event = menu_event_name(id))
    return MenuRoute{MenuRoute::Action::emit, std::move(label), std::string(*event)};
  return std::nullopt;
}

void handle_menu_event(App& app, const std::string& given, const std::string& id) {
  LastFocused* last = app.state<LastFocused>();
  if (!last) exit_fatally("the record LastFocused is not managed");
  const std::string label = last->get();
  auto route =
      route_menu_selection(id, given, label, [&](const std::string& l) { return app.runtime().has_window(l); });
  if (!route) return;
  // A close request waits for the window's input itself, and so does an event to the page.
  if (route->action == MenuRoute::Action::close) return void(app.runtime().request_close(route->label));
  // Label and event are captured by value because the route is gone by the time the callback may
  // run.
  app.runtime().after_input(route->label, [&app, label = route->label, event = route->event] {
    app.emit_to(label, event, nlohmann::json(""));
  });
}

}  // namespace qel

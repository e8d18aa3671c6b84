#include "src/lib/run_events.hpp"

#include "platform/core/fatal.hpp"
#include "src/lib/menu_routing.hpp"
#include "src/lib/records.hpp"

namespace qel {

void handle_run_event(App& app, const RunEvent& event) {
  switch (event.kind) {
    case RunEvent::Kind::focused:
      if (LastFocused* last = app.state<LastFocused>()) last->set(event.label);
      break;
    // A window keeps its file through a close request that its page holds back.
    case RunEvent::Kind::destroyed:
    case RunEvent::Kind::page_reset:
      if (WindowFiles* files = app.state<WindowFiles>()) files->remove(event.label);
      if (FileClaims* claims = app.state<FileClaims>()) claims->remove(event.label);
      break;
    default:
      break;
  }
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
  app.runtime().after_input(route->label, [&app, label = route->label, event = route->event] {
    app.emit_to(label, event, nlohmann::json(""));
  });
}

}  // namespace qel

#include "src/shell/run_events.hpp"

#include "src/shell/records.hpp"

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

}  // namespace qel

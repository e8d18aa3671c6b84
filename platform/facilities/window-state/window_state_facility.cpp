#include "platform/facilities/window-state/window_state_facility.hpp"

#include "platform/core/user_folders.hpp"
#include "platform/facilities/window-state/window_state_file.hpp"
#include "platform/facilities/window-state/window_state_keeper.hpp"

namespace qel {
namespace {

// Further windows are left alone: their labels recur in every run, and each is opened at a
// place and size of its own.
std::set<std::string> configured_labels(const App& app) {
  std::set<std::string> labels;
  for (const WindowConfig& window : app.context().config.windows) labels.insert(window.label);
  return labels;
}

// Open windows are restored once the loop runs, when the set-up has given them their menu
// bar and so their full size; later ones as they are created.
Status keep_configured_windows(App& app) {
  const auto file = window_state_file_path(user_folders().config, app.context().config.identifier);
  app.manage<WindowStateKeeper>(app.runtime(), file, configured_labels(app));
  for (const std::string& label : app.runtime().window_labels()) {
    if (!app.state<WindowStateKeeper>()->labels().count(label)) continue;
    app.runtime().post([&app, label] {
      if (app.runtime().has_window(label)) app.state<WindowStateKeeper>()->track(label);
    });
  }
  return ok_status();
}

void follow(App& app, const RunEvent& event) {
  if (WindowStateKeeper* keeper = app.state<WindowStateKeeper>()) keeper->on_event(event);
}

}  // namespace

Facility window_state_facility() {
  Facility facility{"window-state", &keep_configured_windows, {}, {}};
  facility.on_event = &follow;
  return facility;
}

}  // namespace qel

#include "platform/plugins/window-state/window_state_plugin.hpp"

#include "platform/plugins/window-state/window_state_file.hpp"

namespace qel {
namespace {

// Further windows are left alone: their labels recur in every run, and each is opened at a
// place and size of its own.
Status keep_configured_windows(App& app) {
  std::vector<std::string> labels;
  for (const WindowConfig& window : app.context().config.windows) labels.push_back(window.label);
  return app.runtime().keep_window_state(window_state_file_path(user_config_dir(), app.context().config.identifier),
                                         std::move(labels));
}

}  // namespace

Plugin window_state_plugin() { return Plugin{"window-state", &keep_configured_windows, {}, {}}; }

}  // namespace qel

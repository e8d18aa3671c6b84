#include "platform/plugins/process/process_plugin.hpp"

#include "platform/plugins/process/process_restart.hpp"

namespace qel {
namespace {

void restart(App& app, CommandCall& call) {
  if (auto started = start_new_instance(); !started) return call.reply.error(started.error());
  call.reply.json(nullptr);
  // The event loop ends with the last window, and the process with status 0.
  for (const std::string& label : app.runtime().window_labels()) app.runtime().destroy_window(label);
}

}  // namespace

Plugin process_plugin() { return Plugin{"process", nullptr, {{"restart", &restart}}, {}}; }

}  // namespace qel

/*
 * Assembles the facilities, the set-up hook and the command handler, builds the application and
 * runs it until its event loop ends. The build settings supply the runtime and may add commands,
 * alter the file-system facility or replace the updater settings. Afterwards the App is destroyed
 * before the remaining steps run, and the process exits with the loop's status.
 */
#include "src/shell/run.hpp"

#include <cstdlib>

#include "platform/core/app.hpp"
#include "src/shell/build_settings.hpp"
#include "platform/core/fatal.hpp"
#include "platform/core/large_buffers.hpp"
#include "platform/facilities/deep-link/deep_link_facility.hpp"
#include "platform/facilities/dialog/dialog_facility.hpp"
#include "platform/facilities/event/event_facility.hpp"
#include "platform/facilities/fs/fs_facility.hpp"
#include "platform/facilities/opener/opener_facility.hpp"
#include "platform/facilities/process/process_facility.hpp"
#include "platform/facilities/updater/updater_facility.hpp"
#include "platform/facilities/window-state/window_state_facility.hpp"
#include "platform/facilities/window/window_facility.hpp"
#include "src/shell/dispatcher.hpp"
#include "src/shell/run_events.hpp"
#include "src/shell/setup.hpp"
#include "src/shell/startup.hpp"

namespace qel {
namespace {

bool dispatch_command(App& app, CommandCall& call) {
  // The shell's own commands come first, so a test command cannot replace one of the same name. An
  // empty test dispatcher leaves the call unhandled.
  if (dispatch(app, call)) return true;
  const CommandDispatcher& test_commands = build_settings().test_commands;
  return test_commands && test_commands(app, call);
}

Facility file_system_facility() {
  Facility fs = fs_facility();
  // The hook is optional and works on this local facility before the builder receives it.
  if (build_settings().adapt_fs_facility) build_settings().adapt_fs_facility(fs);
  return fs;
}

}  // namespace

void run() {
  keep_large_buffers_resident();
  AppBuilder builder;
  builder.facility(event_facility())
      .facility(window_facility())
      .facility(deep_link_facility())
      .facility(file_system_facility())
      .facility(dialog_facility())
      .facility(opener_facility())
      // The setup hook registers these once the window "main" exists.
      .setup(setup_app({window_state_facility(), updater_facility(build_settings().updater_settings),
                        process_facility()}))
      .command_handler(&dispatch_command);

  // The context must be complete before the build, which takes it over.
  AppContext context = create_context_on_startup_thread(&build_app_context, interface_asset_table());

  auto app = builder.build(std::move(context), build_settings().make_runtime);
  if (!app) exit_fatally("error while building the application: " + app.error());
  std::unique_ptr<App> running = app.take();
  int status = running->run(&handle_run_event);
  // These steps are taken out of the App while it still exists, since they run after it has been
  // destroyed.
  std::vector<std::function<void()>> after_end = running->take_after_end();
  running.reset();  // closes the web context, which writes out the page's storage
  for (auto& step : after_end) step();
  // std::exit does not destroy local objects, which is why the App is reset explicitly above.
  std::exit(status);
}

}  // namespace qel

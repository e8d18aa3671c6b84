/*
 * Assembles the application from its plugins, set-up hook and command handler, runs it and ends
 * the process with its status. The context is created first, then consumed by the build, which
 * makes the GTK runtime from it and the build settings. Commands go to the ordinary dispatcher
 * before the test build's own.
 */
#include "src/lib/run.hpp"

#include <cstdlib>

#include "platform/core/app.hpp"
#include "src/lib/build_settings.hpp"
#include "platform/core/fatal.hpp"
#include "platform/gtk/runtime_gtk.hpp"
#include "platform/plugins/deep-link/deep_link_plugin.hpp"
#include "platform/plugins/dialog/dialog_plugin.hpp"
#include "platform/plugins/event/event_module.hpp"
#include "platform/plugins/fs/fs_plugin.hpp"
#include "platform/plugins/opener/opener_plugin.hpp"
#include "platform/plugins/window/window_module.hpp"
#include "src/lib/dispatcher.hpp"
#include "src/lib/run_events.hpp"
#include "src/lib/setup.hpp"
#include "src/lib/startup.hpp"

namespace qel {
namespace {

// False means that neither dispatcher handled the call. An ordinary command wins over a test
// command of the same name.
bool dispatch_command(App& app, CommandCall& call) {
  if (dispatch(app, call)) return true;
  const CommandDispatcher& test_commands = build_settings().test_commands;
  // The dispatcher may be empty, so it is tested before it is called.
  return test_commands && test_commands(app, call);
}

}  // namespace

void run() {
  AppBuilder builder;
  builder.plugin(event_module())
      .plugin(window_module())
      .plugin(deep_link_plugin())
      .plugin(fs_plugin())
      .plugin(dialog_plugin())
      .plugin(opener_plugin(/*link_clicks=*/true))
      .setup(&setup_app)
      .command_handler(&dispatch_command);

  AppContext context = create_context_on_startup_thread(&build_app_context, interface_asset_table());

  auto app = builder.build(std::move(context), [](const AppContext& app_context) {
    const BuildSettings& settings = build_settings();
    return gtk::make_gtk_runtime(app_context, {settings.allow_automation, settings.mount_probe, settings.dialogs});
  });
  // The app is taken below without another check, which relies on this call not returning.
  if (!app) exit_fatally("error while building the application: " + app.error());
  std::unique_ptr<App> running = app.take();
  int status = running->run(&handle_run_event);
  running.reset();  // closes the web context, which writes out the page's storage
  // std::exit does not destroy local objects, which is why the app is released by hand above.
  std::exit(status);
}

}  // namespace qel

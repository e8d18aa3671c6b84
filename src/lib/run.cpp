#include "src/lib/run.hpp"

#include <cstdlib>

#include "platform/core/app.hpp"
#include "platform/core/build_settings.hpp"
#include "platform/core/fatal.hpp"
#include "platform/gtk/runtime_gtk.hpp"
#include "src/lib/startup.hpp"

namespace qel {

void run() {
  AppBuilder builder;

  AppContext context = create_context_on_startup_thread(&build_app_context, interface_asset_table());

  auto app = builder.build(std::move(context), [](const AppContext& app_context) {
    return gtk::make_gtk_runtime(app_context, build_settings());
  });
  if (!app) exit_fatally("error while building the application: " + app.error());
  std::unique_ptr<App> running = app.take();
  int status = running->run([](App&, const RunEvent&) {});
  running.reset();  // closes the web context, which writes out the page's storage
  std::exit(status);
}

}  // namespace qel

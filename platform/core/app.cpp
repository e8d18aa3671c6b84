#include "platform/core/app.hpp"

#include "platform/core/fatal.hpp"

namespace qel {

App::App(AppContext context, std::vector<Plugin> plugins, SetupHook setup)
    : context_(std::move(context)),
      plugins_(std::move(plugins)),
      setup_(std::move(setup)) {}

int App::run(RunEventCallback on_event) {
  for (const WindowConfig& window : context_.config.windows) {
    if (auto created = runtime_->create_window(window); !created)
      exit_fatally("failed to create window \"" + window.label + "\": " + created.error());
  }
  if (setup_) {
    if (auto status = setup_(*this); !status)
      exit_fatally("Failed to setup app: error encountered during setup hook: " + status.error());
  }
  on_event(*this, RunEvent{RunEvent::Kind::ready, {}});
  runtime_->run_loop([&](const RunEvent& event) { on_event(*this, event); });
  on_event(*this, RunEvent{RunEvent::Kind::exit, {}});
  return 0;
}

AppBuilder& AppBuilder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Result<std::unique_ptr<App>> AppBuilder::build(AppContext context, const RuntimeFactory& make_runtime) {
  auto app = std::make_unique<App>(std::move(context), plugins_, setup_);
  app->runtime_ = make_runtime(app->context_);
  if (!app->runtime_) return Error{"no display is available"};
  for (const Plugin& plugin : plugins_) {
    if (!plugin.initialize) continue;
    if (auto status = plugin.initialize(*app); !status)
      return Error{"facility \"" + plugin.name + "\" failed to initialize: " + status.error()};
  }
  return app;
}

}  // namespace qel

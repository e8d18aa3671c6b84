#pragma once
// The application as the shell assembles it: a builder that takes facilities and hooks,
// and the built application that runs the event loop of a runtime.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/app_config.hpp"
#include "platform/core/result.hpp"
#include "platform/core/runtime.hpp"

namespace qel {

class App;

using SetupHook = std::function<Status(App&)>;
using RunEventCallback = std::function<void(App&, const RunEvent&)>;
// Makes the runtime for the application's own context; null when none can be had.
using RuntimeFactory = std::function<std::unique_ptr<Runtime>(const AppContext&)>;

// A facility: a named module with a start hook run when the application is built.
struct Plugin {
  std::string name;
  std::function<Status(App&)> initialize;
};

class App {
 public:
  App(AppContext context, std::vector<Plugin> plugins, SetupHook setup);

  const AppContext& context() const { return context_; }
  Runtime& runtime() { return *runtime_; }

  // Creates the configured windows, runs the setup hook, then the event loop.
  // Returns the process's exit status once the loop has ended.
  int run(RunEventCallback on_event);

 private:
  friend class AppBuilder;

  AppContext context_;
  std::unique_ptr<Runtime> runtime_;
  std::vector<Plugin> plugins_;
  SetupHook setup_;
};

class AppBuilder {
 public:
  AppBuilder& plugin(Plugin plugin);
  AppBuilder& setup(SetupHook hook);
  Result<std::unique_ptr<App>> build(AppContext context, const RuntimeFactory& make_runtime);

 private:
  std::vector<Plugin> plugins_;
  SetupHook setup_;
};

}  // namespace qel

#pragma once
// The application as the shell assembles it: a builder that takes facilities and hooks,
// and the built application, which owns the managed state, the async runtime and the
// event routing, and runs the event loop of a runtime.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/app_config.hpp"
#include "platform/core/call_intake.hpp"
#include "platform/core/command.hpp"
#include "platform/core/event_hub.hpp"
#include "platform/core/managed_state.hpp"
#include "platform/core/result.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/task_pool.hpp"
#include "platform/core/transfer_runner.hpp"
#include "platform/core/unanswered_close.hpp"

namespace qel {

class App;

using SetupHook = std::function<Status(App&)>;
using RunEventCallback = std::function<void(App&, const RunEvent&)>;
// `label`: the window in which the item was picked; empty when the runtime cannot tell.
using MenuEventHandler = std::function<void(App&, const std::string& label, const std::string& id)>;
// Makes the runtime for the application's own context; null when none can be had.
using RuntimeFactory = std::function<std::unique_ptr<Runtime>(const AppContext&)>;

// A facility: a named module with a start hook, its commands (the part after
// "plugin:<name>|", handled on the main thread), scripts for every page, a hook that
// sees every run event before the application's callback does, and one that receives a
// page's requests for a new browsing window (none: the request is dropped).
struct Facility {
  std::string name;
  std::function<Status(App&)> initialize;
  std::map<std::string, CommandHandler, std::less<>> commands;
  std::vector<std::string> page_scripts;
  std::function<void(App&, const RunEvent&)> on_event;
  std::function<void(App&, const std::string& label, const std::string& url)> on_new_window;
};

class App final : public RuntimeHost {
 public:
  App(AppContext context, SetupHook setup, CommandDispatcher dispatcher);
  // Stops the transfers under way and waits for them, drops what waits for the main thread,
  // ends the tasks that run (dropping those that have not started), then releases the
  // runtime.
  ~App() override;

  const AppContext& context() const { return context_; }
  Runtime& runtime() { return *runtime_; }
  TaskPool& tasks() { return tasks_; }
  // Long transfers, apart from the tasks; stopped when the application ends.
  TransferRunner& transfers() { return transfers_; }
  // The pages' listeners.
  EventHub& events() { return events_; }

  // Managed state: one record per type for the life of the application, from any thread.
  template <typename T, typename... Args>
  bool manage(Args&&... args) {
    return states_.manage<T>(std::forward<Args>(args)...);
  }
  template <typename T>
  T* state() const {
    return states_.find<T>();
  }

  // Registers and initialises a facility on the running application (main thread).
  Status add_facility(Facility facility);

  // Sends an event to the listeners it reaches at the moment of sending: to one window
  // (its own-window listeners and every "Any" listener), or to all windows. Callable from
  // any thread; events and replies posted from one thread arrive in their order.
  void emit_to(const std::string& label, std::string_view event, nlohmann::json payload);
  void emit_all(std::string_view event, nlohmann::json payload);

  // Runs the command's body as a task of the async runtime. A body that throws replies
  // with the error; one that returns without replying answers with an error too.
  void spawn_call(CommandCall call, std::function<void(CommandCall&)> body);
  // The same for a command that waits on the network: on a transfer thread of its own, with
  // the token that stops it when the application ends.
  void spawn_transfer_call(CommandCall call, std::function<void(CommandCall&, std::stop_token)> body);

  // Receives the id of every own menu item picked, before the run-event callback sees the
  // pick as a menu event.
  void on_menu_event(MenuEventHandler handler) { menu_handler_ = std::move(handler); }

  // Creates the configured windows, runs the setup hook, then the event loop.
  // Returns the process's exit status once the loop has ended.
  int run(RunEventCallback on_event);

  // A step for the end of the process, after the application has been released (windows,
  // tasks and the web context, which writes out the pages' storage); main thread. Whoever
  // releases the application takes the steps first and runs them afterwards.
  void after_end(std::function<void()> step) { after_end_.push_back(std::move(step)); }
  std::vector<std::function<void()>> take_after_end() { return std::exchange(after_end_, {}); }

  // RuntimeHost
  void run_event(const RunEvent& event) override;
  bool close_requested(const std::string& label) override;
  void close_waits(const std::string& label) override;
  void receive(CommandCall call, ReadSome read_body) override;
  void invoke(CommandCall call) override;
  void page_reset(const std::string& label) override;
  void new_window_requested(const std::string& label, const std::string& url) override;
  void menu_item_selected(const std::string& label, const std::string& id) override;
  // Quit asks every window to close, as its close button does, so that each page may keep
  // its window.
  void quit_requested() override;

 private:
  friend class AppBuilder;

  Status install(Facility& facility);
  void invoke_facility(CommandCall& call);
  void emit(std::string_view event, const nlohmann::json& payload, const std::optional<std::string>& to);

  AppContext context_;
  std::unique_ptr<Runtime> runtime_;
  std::optional<UnansweredCloses> unanswered_closes_;  // made with the runtime
  CallIntake intake_;  // after the runtime: its workers end before the requests they read go
  std::vector<Facility> facilities_;
  SetupHook setup_;
  CommandDispatcher dispatcher_;
  RunEventCallback on_event_;
  MenuEventHandler menu_handler_;
  std::vector<std::function<void()>> after_end_;
  ManagedState states_;
  EventHub events_;
  TaskPool tasks_;
  TransferRunner transfers_;
};

class AppBuilder {
 public:
  AppBuilder& facility(Facility facility);
  AppBuilder& setup(SetupHook hook);
  // The handler of every command that is not a facility's.
  AppBuilder& command_handler(CommandDispatcher dispatcher);
  Result<std::unique_ptr<App>> build(AppContext context, const RuntimeFactory& make_runtime);

 private:
  std::vector<Facility> facilities_;
  SetupHook setup_;
  CommandDispatcher dispatcher_;
};

}  // namespace qel

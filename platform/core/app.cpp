/*
 * Carries the application from assembly to shutdown and moves commands and events between the
 * pages and the facilities. A page's call enters at receive, has its body read by the intake, and
 * reaches invoke, which hands it to a facility's handler or to the shell's dispatcher; handlers
 * can move slow work to the task pool or to a transfer thread. In the other direction emit turns
 * the listeners that the event hub selects into scripts, which the runtime evaluates on the main
 * thread. The builder must attach the runtime before any of this can work, since nearly every path
 * goes through it.
 */
#include "platform/core/app.hpp"

#include <exception>

#include "platform/core/access_control.hpp"
#include "platform/core/app_origin.hpp"
#include "platform/core/command_args.hpp"
#include "platform/core/fatal.hpp"

namespace qel {
namespace {

constexpr unsigned kWorkerThreads = 4;

// The entry that the platform's start-up script defines in every page
// (platform/core/window_bootstrap.js).
std::string delivery_script(std::string_view event, const nlohmann::json& payload,
                            const std::vector<ListenerRef>& listeners) {
  // Made an array explicitly, so that it would serialize as [] and not null if no listener were
  // added. Each listener becomes an [id, handler] pair.
  nlohmann::json ids = nlohmann::json::array();
  for (const ListenerRef& l : listeners) ids.push_back({l.id, l.handler});
  nlohmann::json message = {{"event", event}, {"payload", payload}, {"listeners", ids}};
  // The && guard makes the script do nothing in a page where the entry is not defined. The dump
  // stays on one line, escapes all non-ASCII characters, and replaces invalid UTF-8 where the
  // default would throw.
  return "window.__QEL__&&window.__QEL__.deliver(" +
         message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + ");";
}

// Runs a command's body; an exception that leaves it is the call's error reply.
template <typename Body>
void reply_to_throws(CommandCall& call, Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    call.reply.error(e.what());
  }
}

}  // namespace

// The intake's lambda looks at runtime_ only when it is called. The pointer is still null here and
// is set by AppBuilder::build, so nothing may be posted through the intake before then.
App::App(AppContext context, SetupHook setup, CommandDispatcher dispatcher)
    : context_(std::move(context)),
      intake_([this](std::function<void()> task) { runtime_->post(std::move(task)); }),
      setup_(std::move(setup)),
      dispatcher_(std::move(dispatcher)),
      tasks_(kWorkerThreads) {}

App::~App() {
  transfers_.stop();
  // Unstarted tasks go first, so that a worker released by closing the main queue below
  // cannot pick one up.
  tasks_.stop();
  // The runtime is null when build could not obtain one and drops the half-made application.
  if (runtime_) runtime_->close_main_queue();
}

Status App::install(Facility& facility) {
  for (const std::string& script : facility.page_scripts) runtime_->add_page_script(script);
  if (!facility.initialize) return ok_status();
  // The scripts are already registered when the hook runs. A facility without a hook has succeeded
  // at this point.
  if (auto status = facility.initialize(*this); !status)
    return Error{"facility \"" + facility.name + "\" failed to initialize: " + status.error()};
  return ok_status();
}

Status App::add_facility(Facility facility) {
  if (auto status = install(facility); !status) return status;
  // Kept only after it installed successfully, so a facility gets no run events through this list
  // while its own initialize hook is running.
  facilities_.push_back(std::move(facility));
  return ok_status();
}

// The windows exist before the setup hook runs, so the hook can use them, and ready is sent only
// after the hook has succeeded. A failure in either step goes to exit_fatally instead of being
// returned.
int App::run(RunEventCallback on_event) {
  on_event_ = std::move(on_event);
  for (const WindowConfig& window : context_.config.windows) {
    if (auto created = runtime_->create_window(window); !created)
      exit_fatally("failed to create window \"" + window.label + "\": " + created.error());
  }
  if (setup_) {
    if (auto status = setup_(*this); !status)
      exit_fatally("Failed to setup app: error encountered during setup hook: " + status.error());
  }
  run_event(RunEvent{RunEvent::Kind::ready, {}});
  runtime_->run_loop();
  run_event(RunEvent{RunEvent::Kind::exit, {}});
  return 0;
}

void App::run_event(const RunEvent& event) {
  // The window's records go before anyone hears of the event, so that an event emitted by a hook
  // below is no longer routed to its listeners, and a later window with the same label starts
  // without them.
  if (event.kind == RunEvent::Kind::destroyed) {
    events_.forget_window(event.label);
    unanswered_closes_->stop(event.label);
    intake_.forget(event.label);
  }
  for (Facility& facility : facilities_)
    if (facility.on_event) facility.on_event(*this, event);
  if (on_event_) on_event_(*this, event);
}

bool App::close_requested(const std::string& label) {
  // Read once, before the hooks run, so a hook that changes the listeners does not alter this
  // answer. True keeps the window open while its page decides; the run event is sent in both
  // cases.
  bool hold = events_.holds_close(label);
  if (hold) {
    emit(kCloseRequestedEvent, nullptr, label);
    unanswered_closes_->requested(label);
  }
  run_event(RunEvent{RunEvent::Kind::close_requested, label});
  return hold;
}

// A page that does not take its input gets the same question as one that does not answer.
void App::close_waits(const std::string& label) { unanswered_closes_->requested(label); }

void App::page_reset(const std::string& label) {
  // The listeners belonged to the page that is going away. The window itself stays, so unlike the
  // destroyed event this leaves the intake and the close watch alone.
  events_.forget_window(label);
  run_event(RunEvent{RunEvent::Kind::page_reset, label});
}

void App::menu_item_selected(const std::string& label, const std::string& id) {
  if (menu_handler_) menu_handler_(*this, label, id);
  // Only the handler above learns the window's label; the run event carries the item's id with an
  // empty label.
  run_event(RunEvent{RunEvent::Kind::menu, {}, id});
}

void App::quit_requested() {
  for (const std::string& label : runtime_->window_labels()) runtime_->request_close(label);
}

void App::new_window_requested(const std::string& label, const std::string& url) {
  for (Facility& facility : facilities_)
    if (facility.on_new_window) facility.on_new_window(*this, label, url);
}

void App::receive(CommandCall call, ReadSome read_body) {
  // Any call from the window counts as a sign that its page still answers. This has to come before
  // the next line, which moves the call away.
  unanswered_closes_->answered(call.window);
  intake_.receive(std::move(call), std::move(read_body), [this](CommandCall read) { invoke(std::move(read)); });
}

void App::invoke(CommandCall call) {
  // The origin must match exactly, and this comes before any lookup, so a foreign page cannot tell
  // which commands exist.
  if (call.origin != kAppOrigin) return call.reply.refuse();
  try {
    if (call.facility) return invoke_facility(call);
    // True from the dispatcher means that it took the call, including the duty to reply; false
    // leads to the not-found error.
    if (dispatcher_ && dispatcher_(*this, call)) return;
    call.reply.error(command_not_found(call.command));
  } catch (const std::exception& e) {
    call.reply.error(e.what());
  }
}

void App::invoke_facility(CommandCall& call) {
  // The window's label stands for the web view's as well, and the page counts as local because
  // invoke has already compared its origin.
  Caller caller{call.window, call.window, true};
  if (auto granted = context_.access.check(call.command, call.facility, caller); !granted)
    return call.reply.error(granted.error());
  const FacilityKey& key = *call.facility;
  for (Facility& facility : facilities_) {
    if (facility.name != key.facility) continue;
    // A facility of the right name that lacks the command does not end the search, so several
    // facilities may share a name; the first that has the command handles it.
    if (auto it = facility.commands.find(key.command); it != facility.commands.end()) return it->second(*this, call);
  }
  // Reached when the access control grants the command but no installed facility provides it.
  call.reply.error(call.command + " is not available in this program");
}

// Routed now, to the listeners registered at this moment; delivered on the main thread.
void App::emit(std::string_view event, const nlohmann::json& payload, const std::optional<std::string>& to) {
  std::vector<std::pair<std::string, std::string>> scripts;
  for (const Delivery& d : events_.route(event, to))
    scripts.emplace_back(d.window, delivery_script(event, payload, d.listeners));
  if (scripts.empty()) return;
  auto run = [this, scripts = std::move(scripts)] {
    for (const auto& [window, script] : scripts) runtime_->evaluate_script(window, script);
  };
  // On the main thread the scripts run before emit returns; from another thread they wait in the
  // runtime's queue. The queued task holds this, which is why the destructor closes that queue.
  if (runtime_->on_main_thread()) return run();
  runtime_->post(std::move(run));
}

void App::emit_to(const std::string& label, std::string_view event, nlohmann::json payload) {
  emit(event, payload, label);
}

void App::emit_all(std::string_view event, nlohmann::json payload) { emit(event, payload, std::nullopt); }

void App::spawn_call(CommandCall call, std::function<void(CommandCall&)> body) {
  // Shared ownership keeps the call alive until the task has run or been dropped. The body gets a
  // reference that is valid only while it runs.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  tasks_.spawn([owned, body = std::move(body)] { reply_to_throws(*owned, [&] { body(*owned); }); });
}

void App::spawn_transfer_call(CommandCall call, std::function<void(CommandCall&, std::stop_token)> body) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  transfers_.spawn([owned, body = std::move(body)](std::stop_token stop) {
    // The body should watch the token, because the destructor stops the transfers and waits for
    // them.
    reply_to_throws(*owned, [&] { body(*owned, std::move(stop)); });
  });
}

AppBuilder& AppBuilder::facility(Facility facility) {
  facilities_.push_back(std::move(facility));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::command_handler(CommandDispatcher dispatcher) {
  dispatcher_ = std::move(dispatcher);
  return *this;
}

Result<std::unique_ptr<App>> AppBuilder::build(AppContext context, const RuntimeFactory& make_runtime) {
  auto app = std::make_unique<App>(std::move(context), setup_, dispatcher_);
  app->runtime_ = make_runtime(app->context_);
  if (!app->runtime_) return Error{"no display is available"};
  // Must precede set_host: from then on the runtime can call back into the application, and those
  // paths use this member without testing it.
  app->unanswered_closes_.emplace(*app->runtime_);
  app->runtime_->set_host(*app);
  // Each facility is copied and the copy moved on, so the builder keeps its own list. If one
  // fails, the application made so far is destroyed on return.
  for (Facility facility : facilities_) {
    if (auto status = app->add_facility(std::move(facility)); !status) return Error{status.error()};
  }
  return app;
}

}  // namespace qel

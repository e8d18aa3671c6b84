/*
 * Restarts the program by closing its windows first and spawning the new instance last. A restart
 * command arms the managed RestartRound and requests the closes; later run events reach that round
 * through on_event, and its exit event runs `at_end`.
 */
#include "platform/facilities/process/process_facility.hpp"

#include <iostream>

#include "platform/core/command_args.hpp"

#include "platform/facilities/process/restart_round.hpp"

namespace qel {
namespace {

using Spawn = std::function<Status(const ProgramStart&)>;

Status spawn_program(const ProgramStart& start) { return spawn_detached(start.program, start.arguments); }

void restart(App& app, const Spawn& spawn, CommandCall& call) {
  // Looked up before any window is asked to close, so a failure here leaves the application as it
  // was.
  auto program = this_program();
  if (!program) return call.reply.error(program.error());
  // The new instance starts once this one has written out its pages' storage.
  restart_after_closing(app, call, [&app, spawn, start = program.take()] {
    app.after_end([spawn, start] {
      if (auto started = spawn(start); !started) std::cerr << "restart: " << started.error() << "\n";
    });
  });
}

}  // namespace

void restart_after_closing(App& app, CommandCall& call, std::function<void()> at_end) {
  RestartRound* round = app.state<RestartRound>();
  if (!round) return call.reply.error(state_not_managed(call.command));
  const std::vector<std::string> windows = app.runtime().window_labels();
  // The round must be armed before the first close request, because it ignores events while
  // nothing is pending.
  round->begin(windows, std::move(at_end));
  call.reply.json(nullptr);
  for (const std::string& label : windows) app.runtime().request_close(label);
}

Facility process_facility(Spawn spawn) {
  // An empty function selects the detached spawn; a caller's own function replaces it throughout.
  if (!spawn) spawn = &spawn_program;
  Facility facility{"process",
                [](App& app) {
                  app.manage<RestartRound>();
                  return ok_status();
                },
                {{"restart", [spawn](App& app, CommandCall& call) { restart(app, spawn, call); }}},
                {}};
  facility.on_event = [](App& app, const RunEvent& event) {
    if (RestartRound* round = app.state<RestartRound>()) round->on_event(event);
  };
  return facility;
}

}  // namespace qel

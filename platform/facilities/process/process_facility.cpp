#include "platform/facilities/process/process_facility.hpp"

#include <iostream>

#include "platform/core/command_args.hpp"

#include "platform/facilities/process/restart_round.hpp"

namespace qel {
namespace {

using Spawn = std::function<Status(const ProgramStart&)>;

Status spawn_program(const ProgramStart& start) { return spawn_detached(start.program, start.arguments); }

void restart(App& app, const Spawn& spawn, CommandCall& call) {
  RestartRound* round = app.state<RestartRound>();
  if (!round) return call.reply.error(state_not_managed(call.command));
  auto program = this_program();
  if (!program) return call.reply.error(program.error());
  const std::vector<std::string> windows = app.runtime().window_labels();
  round->begin(windows, [spawn, start = program.take()] {
    if (auto started = spawn(start); !started) std::cerr << "restart: " << started.error() << "\n";
  });
  call.reply.json(nullptr);
  for (const std::string& label : windows) app.runtime().request_close(label);
}

}  // namespace

Facility process_facility(Spawn spawn) {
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

#pragma once
// The command dispatcher: the one entry to the shell's own commands.

#include <string_view>
#include <vector>

#include "platform/core/app.hpp"

namespace qel {

struct ShellCommand {
  enum class Runs { on_main_thread, as_task };
  std::string_view name;
  Runs runs;
  CommandHandler body;  // reads its arguments, runs, and replies
};

const std::vector<ShellCommand>& shell_commands();

// Handles a call of one of their names, compared exactly: a synchronous command has
// replied when this returns; an asynchronous one replies from its task. Any other name is
// not handled (false), and the platform replies.
bool dispatch(App& app, CommandCall& call);

// No arguments; replies the process's arguments, the program first.
void get_startup_args(App& app, CommandCall& call);

}  // namespace qel

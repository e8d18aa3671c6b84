/*
 * Maps command names to handlers through one fixed table and runs the handler that a call names. A
 * call is matched by a linear search; its table entry then decides whether the handler runs before
 * dispatch returns or in a task that takes the call over. The result tells the caller only whether
 * the name was found, not whether the command succeeded.
 */
#include "src/shell/dispatcher.hpp"

#include "platform/core/process_arguments.hpp"
#include "platform/facilities/updater/update_commands.hpp"
#include "src/commands/address_downloads.hpp"
#include "src/commands/file_windows.hpp"
#include "src/commands/record_commands.hpp"
#include "src/commands/window_commands.hpp"

namespace qel {

void get_startup_args(App&, CommandCall& call) { call.reply.json(process_arguments()); }

const std::vector<ShellCommand>& shell_commands() {
  using Runs = ShellCommand::Runs;
  static const std::vector<ShellCommand> commands{
      {"get_pending_file", Runs::on_main_thread, &get_pending_file},
      {"get_pending_xml", Runs::on_main_thread, &get_pending_xml},
      {"set_window_file", Runs::on_main_thread, &set_window_file},
      {"get_startup_args", Runs::on_main_thread, &get_startup_args},
      {"focus_window_of_file", Runs::on_main_thread, &focus_window_of_file},
      {"claim_window_file", Runs::on_main_thread, &claim_window_file},
      {"release_file_claim", Runs::on_main_thread, &release_file_claim},
      {"open_new_window", Runs::as_task, &open_new_window},
      {"open_file_in_new_window", Runs::as_task, &open_file_in_new_window},
      {"open_xml_in_new_window", Runs::as_task, &open_xml_in_new_window},
      {"check_for_updates", Runs::on_main_thread, &check_for_updates_call},  // spawns its own transfer
      {"install_update", Runs::on_main_thread, &install_update_call},
      {"download_address", Runs::on_main_thread, &download_address},
      {"cancel_download", Runs::on_main_thread, &cancel_download},
  };
  return commands;
}

bool dispatch(App& app, CommandCall& call) {
  for (const ShellCommand& command : shell_commands()) {
    if (command.name != call.command) continue;
    // Run in place, the handler works on the caller's own call. The task branch moves the call
    // away and gives the handler the task's copy of the reference, so the caller must not use the
    // call after a true result.
    if (command.runs == ShellCommand::Runs::on_main_thread) command.body(app, call);
    else app.spawn_call(std::move(call), [&app, body = command.body](CommandCall& c) { body(app, c); });
    return true;
  }
  // Nothing has been moved or replied to here, so the caller can still offer the call to another
  // dispatcher.
  return false;
}

}  // namespace qel

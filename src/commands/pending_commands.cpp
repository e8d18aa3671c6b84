/*
 * Hands the calling window the document filed under its label and records which file it shows.
 * Both take commands share one template and differ only in the record type. Errors are replied
 * before a record is changed.
 */
#include "src/commands/pending_commands.hpp"

#include "platform/core/command_args.hpp"
#include "src/lib/records.hpp"

namespace qel {
namespace {

nlohmann::json text_or_null(std::optional<std::string> text) {
  return text ? nlohmann::json(std::move(*text)) : nlohmann::json(nullptr);
}

// Taking consumes the entry, so a second call by the same window gets null unless something was
// filed again.
template <typename Record>
void take_pending(App& app, CommandCall& call) {
  auto window = calling_window(call);
  if (!window) return call.reply.error(window.error());
  Record* record = app.state<Record>();
  if (!record) return call.reply.error(state_not_managed(call.command));
  call.reply.json(text_or_null(record->take(window.value())));
}

}  // namespace

void get_pending_file(App& app, CommandCall& call) { take_pending<PendingFiles>(app, call); }

void get_pending_xml(App& app, CommandCall& call) { take_pending<PendingXml>(app, call); }

void set_window_file(App& app, CommandCall& call) {
  auto window = calling_window(call);
  if (!window) return call.reply.error(window.error());
  WindowFiles* files = app.state<WindowFiles>();
  if (!files) return call.reply.error(state_not_managed(call.command));
  auto path = optional_text_arg(call, "path");
  if (!path) return call.reply.error(path.error());
  // The outer result says whether the argument was valid; the optional inside it says whether a
  // path was given.
  if (path.value()) files->put(window.value(), std::move(*path.value()));
  else files->remove(window.value());
  call.reply.json(nullptr);
}

}  // namespace qel

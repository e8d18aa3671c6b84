/*
 * Moves a window's file through its stages: taken from the pending record, held as a claim, then
 * recorded as shown. The template that takes a document runs an optional hook before replying, and
 * the file command uses it to add the claim. XML text has no path, so it is taken without one.
 */
#include "src/commands/record_commands.hpp"

#include <functional>

#include "platform/core/command_args.hpp"
#include "src/shell/records.hpp"

namespace qel {
namespace {

nlohmann::json text_or_null(std::optional<std::string> text) {
  return text ? nlohmann::json(std::move(*text)) : nlohmann::json(nullptr);
}

// `keep` sees what was taken before the reply goes.
template <typename Record>
void take_pending(App& app, CommandCall& call, const std::function<void(const std::string&, const std::string&)>& keep = {}) {
  auto window = calling_window(call);
  if (!window) return call.reply.error(window.error());
  Record* record = app.state<Record>();
  if (!record) return call.reply.error(state_not_managed(call.command));
  std::optional<std::string> taken = record->take(window.value());
  // The hook must run before the text is moved into the reply; it is skipped when nothing was
  // pending.
  if (taken && keep) keep(window.value(), *taken);
  call.reply.json(text_or_null(std::move(taken)));
}

}  // namespace

void get_pending_file(App& app, CommandCall& call) {
  // Looked up before anything is taken, so a missing claims record leaves the pending entry in
  // place instead of losing it.
  FileClaims* claims = app.state<FileClaims>();
  if (!claims) return call.reply.error(state_not_managed(call.command));
  // The window holds its file as a claim until it shows it or lets it go.
  take_pending<PendingFiles>(app, call, [claims](const std::string& window, const std::string& path) {
    claims->add(window, path);
  });
}

void get_pending_xml(App& app, CommandCall& call) { take_pending<PendingXml>(app, call); }

void set_window_file(App& app, CommandCall& call) {
  auto window = calling_window(call);
  if (!window) return call.reply.error(window.error());
  WindowFiles* files = app.state<WindowFiles>();
  FileClaims* claims = app.state<FileClaims>();
  // Both records are required before either is changed, so a failed call leaves no half-made move.
  if (!files || !claims) return call.reply.error(state_not_managed(call.command));
  auto path = optional_text_arg(call, "path");
  if (!path) return call.reply.error(path.error());
  if (path.value()) {
    // The file claimed is now the file shown.
    claims->remove_if_holds(window.value(), *path.value());
    // The path is moved from here, so the claim had to be removed first. Claims on other files
    // stay.
    files->put(window.value(), std::move(*path.value()));
  } else {
    // Only the shown file is forgotten; the window's claims are untouched.
    files->remove(window.value());
  }
  call.reply.json(nullptr);
}

}  // namespace qel

/*
 * Answers which window holds a file by searching three records of window labels and paths, and
 * builds the page commands on that answer. The path asked for is resolved once, then compared with
 * the resolved path of each candidate entry. Claiming searches and adds within one call, which
 * keeps two windows from claiming the same file as long as calls do not overlap.
 */
#include "src/commands/file_windows.hpp"

#include "platform/core/command_args.hpp"
#include "platform/core/resolve_path.hpp"
#include "src/shell/records.hpp"

namespace qel {
namespace {

// A record that is not managed counts as empty. Entries whose window no longer exists are passed
// over, so a leftover entry cannot block a file.
template <typename Record>
std::optional<std::string> showing_in(App& app, const Record* record, const std::string& file, std::string_view except) {
  if (!record) return std::nullopt;
  for (const auto& [label, path] : record->entries()) {
    if (label == except || !app.runtime().has_window(label)) continue;
    // Entries are resolved at each lookup, so one whose path has stopped resolving matches
    // nothing.
    if (auto resolved = resolve_path(path); resolved && resolved.value() == file) return label;
  }
  return std::nullopt;
}

// Runs `body` with the calling window, the claims and the `path` argument; replies the error
// when one of them is missing.
template <typename Body>
void on_claim(App& app, CommandCall& call, Body body) {
  auto window = calling_window(call);
  if (!window) return call.reply.error(window.error());
  FileClaims* claims = app.state<FileClaims>();
  if (!claims) return call.reply.error(state_not_managed(call.command));
  auto path = text_arg(call, "path");
  if (!path) return call.reply.error(path.error());
  body(window.value(), *claims, path.take());
}

}  // namespace

std::optional<std::string> window_showing(App& app, std::string_view path, std::string_view except) {
  auto resolved = resolve_path(path);
  if (!resolved) return std::nullopt;  // no file that a window could show
  const std::string& file = resolved.value();
  // The first match wins: files reported as shown, then claims, then files still waiting to be
  // taken.
  if (auto shown = showing_in(app, app.state<WindowFiles>(), file, except)) return shown;
  if (auto claimed = showing_in(app, app.state<FileClaims>(), file, except)) return claimed;
  return showing_in(app, app.state<PendingFiles>(), file, except);
}

void focus_window_of_file(App& app, CommandCall& call) {
  auto path = text_arg(call, "path");
  if (!path) return call.reply.error(path.error());
  // No window is left out here, so the calling window itself can be the one found and focused.
  auto shown = window_showing(app, path.value());
  if (shown) app.runtime().focus_window(*shown);
  call.reply.json(shown.has_value());
}

void claim_window_file(App& app, CommandCall& call) {
  on_claim(app, call, [&](const std::string& window, FileClaims& claims, std::string path) {
    // The caller is left out, so a window may claim a file it already shows or has claimed.
    if (window_showing(app, path, window)) return call.reply.json(false);
    claims.add(window, std::move(path));
    call.reply.json(true);
  });
}

void release_file_claim(App& app, CommandCall& call) {
  on_claim(app, call, [&](const std::string& window, FileClaims& claims, const std::string& path) {
    claims.remove_if_holds(window, path);
    call.reply.json(nullptr);
  });
}

}  // namespace qel

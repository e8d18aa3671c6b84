/*
 * Serves a page's file commands and tells the user of saves that an earlier run left unfinished. A
 * read or write is handed to spawn_call, has its path admitted by the managed FsScope, and then
 * works on the resolved path that the scope gave back, not on the one the page sent. The setup
 * function puts the shared state in the app, and the code here fetches it by type when it is
 * needed.
 */
#include "platform/facilities/fs/fs_facility.hpp"

#include "platform/core/asset_serving.hpp"
#include "platform/core/command_args.hpp"
#include "platform/core/unfinished_saves.hpp"
#include "platform/core/user_folders.hpp"
#include "platform/facilities/fs/file_io.hpp"

namespace qel {
namespace {

Result<std::string> admitted(App& app, const CommandCall& call, const std::string& path) {
  const FsScope* scope = app.state<FsScope>();
  if (!scope) return Error{state_not_managed(call.command)};
  return scope->admit(path);
}

void read_file(App& app, CommandCall& call) {
  // The call is moved into spawn_call, so the outer `call` must not be used afterwards; the inner
  // parameter of the same name is the one to reply on. The lambda holds `app` by reference, so the
  // app must outlive it.
  app.spawn_call(std::move(call), [&app](CommandCall& call) {
    auto path = text_arg(call, "path");
    if (!path) return call.reply.error(path.error());
    auto resolved = admitted(app, call, path.value());
    if (!resolved) return call.reply.error(resolved.error());
    auto bytes = read_whole_file(resolved.value());
    if (!bytes) return call.reply.error(bytes.error());
    call.reply.bytes(bytes.take());
  });
}

void write_text_file(App& app, CommandCall& call) {
  app.spawn_call(std::move(call), [&app](CommandCall& call) {
    if (!call.body.is_raw)
      return call.reply.error(invalid_args(call.command, "data", "expected the content as a raw byte body"));
    auto header = call.headers.find("path");
    if (header == call.headers.end())
      return call.reply.error(invalid_args(call.command, "path", "missing the request header `path`"));
    // Decoded before the scope judges it, so that the check sees the real path: "/a%20b" is judged
    // as "/a b".
    auto path = percent_decode(header->second);
    if (!path) return call.reply.error(invalid_args(call.command, "path", "the header is not validly percent-encoded"));
    auto resolved = admitted(app, call, *path);
    if (!resolved) return call.reply.error(resolved.error());
    WriteOptions options;
    options.copies = app.state<UnfinishedSaves>();
    if (auto written = write_file_without_links(resolved.value(), call.body.raw, options); !written)
      return call.reply.error(written.error());
    call.reply.json(nullptr);
  });
}

DialogRequest unfinished_save_message(const UnfinishedSave& save) {
  DialogRequest request;
  request.kind = DialogRequest::Kind::message;
  request.window = "main";
  request.title = "Unfinished Save";
  request.level = DialogRequest::Level::warning;
  request.message = "The last save of \"" + save.file +
                    "\" did not finish, so the file may hold part of the new document and part of the old.\n\n"
                    "A complete copy of the document as it was being saved is kept in:\n" +
                    save.copy + "\n\nOpen the copy and save it as the file to put it right.";
  return request;
}

// Once the main window is there, each save that an earlier run did not finish is told of.
void tell_of_unfinished_saves(App& app, const RunEvent& event) {
  struct Told {};
  // The Told marker is set last in this chain, so events of another kind or window do not use up
  // the one telling; a main window created again finds it set and stops here.
  if (event.kind != RunEvent::Kind::created || event.label != "main" || !app.manage<Told>()) return;
  const UnfinishedSaves* saves = app.state<UnfinishedSaves>();
  if (!saves) return;
  for (const UnfinishedSave& save : saves->take_unfinished())
    app.runtime().show_dialog(unfinished_save_message(save), [](DialogAnswer) {});
}

}  // namespace

Facility fs_facility() {
  return Facility{"fs",
                [](App& app) {
                  app.manage<PickedPaths>();
                  // PickedPaths has to be managed before this line, which dereferences it; the
                  // scope keeps a reference to it, not a copy.
                  app.manage<FsScope>(app.context().access.facility_scope("fs"), user_base_dirs(),
                                      *app.state<PickedPaths>());
                  app.manage<UnfinishedSaves>(user_folders().data / app.context().config.identifier / "unfinished-saves");
                  return ok_status();
                },
                {{"read_text_file", &read_file}, {"read_file", &read_file}, {"write_text_file", &write_text_file}},
                {},
                &tell_of_unfinished_saves};
}

}  // namespace qel

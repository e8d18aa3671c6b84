#include "platform/facilities/fs/fs_facility.hpp"

#include "platform/core/asset_serving.hpp"
#include "platform/core/command_args.hpp"
#include "platform/facilities/fs/file_io.hpp"

namespace qel {
namespace {

Result<std::string> admitted(App& app, const CommandCall& call, const std::string& path) {
  const FsScope* scope = app.state<FsScope>();
  if (!scope) return Error{state_not_managed(call.command)};
  return scope->admit(path);
}

void read_file(App& app, CommandCall& call) {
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
    auto path = percent_decode(header->second);
    if (!path) return call.reply.error(invalid_args(call.command, "path", "the header is not validly percent-encoded"));
    auto resolved = admitted(app, call, *path);
    if (!resolved) return call.reply.error(resolved.error());
    if (auto written = write_file_without_links(resolved.value(), call.body.raw); !written)
      return call.reply.error(written.error());
    call.reply.json(nullptr);
  });
}

}  // namespace

Facility fs_facility() {
  return Facility{"fs",
                [](App& app) {
                  app.manage<PickedPaths>();
                  app.manage<FsScope>(app.context().access.facility_scope("fs"), user_base_dirs(),
                                      *app.state<PickedPaths>());
                  return ok_status();
                },
                {{"read_text_file", &read_file}, {"read_file", &read_file}, {"write_text_file", &write_text_file}},
                {}};
}

}  // namespace qel

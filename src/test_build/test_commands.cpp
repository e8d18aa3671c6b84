/*
 * Answers the test commands by name: the dispatcher picks a handler, and each handler reads its
 * arguments from the call, acts on the app or its runtime, and replies. A missing or mistyped
 * argument is answered with its error before anything has been done. Emitting alone moves the call
 * to a worker; the other handlers here reply before they return.
 */
#include "src/test_build/test_commands.hpp"

#include "platform/core/command_args.hpp"
#include "src/commands/file_windows.hpp"
#include "src/test_build/test_write_hold.hpp"

namespace qel {
namespace {

// The lambda keeps its own event, payload and label, since the locals here end when this function
// returns.
void test_emit(App& app, CommandCall& call) {
  auto event = text_arg(call, "event");
  if (!event) return call.reply.error(event.error());
  auto payload = optional_value_arg(call, "payload");
  if (!payload) return call.reply.error(payload.error());
  auto to = optional_text_arg(call, "to");
  if (!to) return call.reply.error(to.error());
  // From a worker, as the update service emits.
  app.spawn_call(std::move(call), [&app, event = event.take(), payload = nlohmann::json(payload.value().get()), to = to.take()](CommandCall& c) {
    if (to) app.emit_to(*to, event, payload);
    else app.emit_all(event, payload);
    // The reply follows the emit, so a test that has the reply knows the emit call has returned.
    c.reply.json(nullptr);
  });
}

void test_open_window(App& app, CommandCall& call) {
  auto label = text_arg(call, "label");
  if (!label) return call.reply.error(label.error());
  WindowConfig window{.label = label.value(), .url = "/", .title = "QEL Studio", .width = 1280, .height = 800};
  if (auto created = app.runtime().create_window(window); !created) return call.reply.error(created.error());
  call.reply.json(nullptr);
}

void test_request_close(App& app, CommandCall& call) {
  auto label = text_arg(call, "label");
  if (!label) return call.reply.error(label.error());
  if (auto status = app.runtime().request_close(label.value()); !status) return call.reply.error(status.error());
  call.reply.json(nullptr);
}

void test_window_of_file(App& app, CommandCall& call) {
  auto path = text_arg(call, "path");
  if (!path) return call.reply.error(path.error());
  auto shown = window_showing(app, path.value());
  // A file that no window shows is a successful null, not an error.
  call.reply.json(shown ? nlohmann::json(*shown) : nlohmann::json(nullptr));
}

}  // namespace

bool dispatch_test_command(App& app, CommandCall& call) {
  // The comma gives true after a void handler: true means the name was known, even if the reply
  // was an error.
  if (call.command == "test_emit") return test_emit(app, call), true;
  if (call.command == "test_open_window") return test_open_window(app, call), true;
  if (call.command == "test_request_close") return test_request_close(app, call), true;
  if (call.command == "test_window_of_file") return test_window_of_file(app, call), true;
  return dispatch_write_hold_command(app, call);
}

}  // namespace qel

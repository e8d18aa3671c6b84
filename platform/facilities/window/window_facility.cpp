/*
 * Lets a page set the title of its own window, ask for its position or destroy it. Each handler
 * first gets its label through own_window, which compares the label in the arguments with the
 * calling window's, and replies with an error at the first step that fails. Success is answered
 * with JSON, null where there is no value to give.
 */
#include "platform/facilities/window/window_facility.hpp"

#include "platform/core/command_args.hpp"

namespace qel {
namespace {

// The calling window's label, when `label` names it.
Result<std::string> own_window(const CommandCall& call) {
  // A failed lookup of either label is passed on as it is; only a mismatch makes a new error here.
  auto window = calling_window(call);
  if (!window) return window;
  auto label = text_arg(call, "label");
  if (!label) return label;
  if (label.value() != window.value())
    return Error{"a window's page can act only on its own window, not on \"" + label.value() + "\""};
  return label;
}

void set_title(App& app, CommandCall& call) {
  auto label = own_window(call);
  if (!label) return call.reply.error(label.error());
  auto value = text_arg(call, "value");
  if (!value) return call.reply.error(value.error());
  if (auto status = app.runtime().set_title(label.value(), value.value()); !status)
    return call.reply.error(status.error());
  call.reply.json(nullptr);
}

void outer_position(App& app, CommandCall& call) {
  auto label = own_window(call);
  if (!label) return call.reply.error(label.error());
  auto position = app.runtime().outer_position(label.value());
  if (!position) return call.reply.error(position.error());
  call.reply.json({{"x", position.value().x}, {"y", position.value().y}});
}

void destroy(App& app, CommandCall& call) {
  auto label = own_window(call);
  if (!label) return call.reply.error(label.error());
  // The outcome of destroy_window is not looked at below, so a missing window has to be reported
  // before the success reply.
  if (!app.runtime().has_window(label.value())) return call.reply.error(missing_window(label.value()).message);
  // The reply goes out before the window and its web view are gone.
  call.reply.json(nullptr);
  app.runtime().destroy_window(label.value());
}

}  // namespace

// The table does not enforce the own-window rule: a command added here has to call own_window
// itself.
Facility window_facility() {
  return Facility{"window",
                nullptr,
                {{"set_title", &set_title}, {"outer_position", &outer_position}, {"destroy", &destroy}},
                {}};
}

}  // namespace qel

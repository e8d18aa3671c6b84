/*
 * Lets a page start and stop listening to events by passing its calls on to the app's event
 * registry. Both handlers take the calling window first, then check the arguments one after
 * another and reply with the first error met, so the registry is reached only with values that
 * passed. The helpers return a value or a finished error, and the handlers do the replying.
 */
#include "platform/facilities/event/event_facility.hpp"

#include <cmath>

#include "platform/core/command_args.hpp"

namespace qel {
namespace {

Result<std::string> event_name(const CommandCall& call) {
  auto name = text_arg(call, "event");
  if (!name) return name;
  if (!event_name_valid(name.value()))
    return Error{invalid_args(call.command, "event",
                              "event names may hold only letters, digits and \"-\", \"/\", \":\", \"_\"")};
  return name;
}

// A JSON number that is a whole number from 0 up.
Result<std::uint64_t> id_arg(const CommandCall& call, std::string_view key) {
  auto number = number_arg(call, key);
  if (!number) return Error{number.error()};
  double v = number.value();
  constexpr double kLargestExactInteger = 9007199254740991.0;  // 2^53 - 1, as scripts count
  // Runs before the cast below, because converting a double that the integer type cannot hold is
  // undefined. 7 passes; 2.5 fails as its floor is 2, -1 and 2^53 fail on range, and NaN fails
  // because it equals nothing.
  if (v < 0 || v != std::floor(v) || v > kLargestExactInteger)
    return Error{invalid_args(call.command, key, "expected a whole number from 0 up")};
  return static_cast<std::uint64_t>(v);
}

// A page listens to its own window, or to any; another window's events are not its own.
Result<ListenTarget> listen_target(const CommandCall& call) {
  auto target = value_arg(call, "target");
  if (!target) return Error{target.error()};
  const nlohmann::json& t = target.value().get();
  // value() throws on anything but an object, so another JSON type becomes an empty kind and gets
  // the error below.
  std::string kind = t.is_object() ? t.value("kind", "") : "";
  if (kind == "Any") return ListenTarget::any;
  if (kind != "WebviewWindow")
    return Error{invalid_args(call.command, "target", "expected {kind: \"Any\"} or {kind: \"WebviewWindow\", label}")};
  // contains() comes first, as indexing a const object with a missing key is undefined.
  if (!t.contains("label") || !t["label"].is_string())
    return Error{invalid_args(call.command, "target", "a WebviewWindow target needs its label")};
  if (t["label"].get<std::string>() != call.window)
    return Error{"a page can listen only to its own window's events, not to window \"" +
                 t["label"].get<std::string>() + "\""};
  return ListenTarget::own_window;
}

void listen(App& app, CommandCall& call) {
  auto window = calling_window(call);
  if (!window) return call.reply.error(window.error());
  auto event = event_name(call);
  if (!event) return call.reply.error(event.error());
  auto target = listen_target(call);
  if (!target) return call.reply.error(target.error());
  auto handler = id_arg(call, "handler");
  if (!handler) return call.reply.error(handler.error());
  call.reply.json(app.events().listen(window.value(), event.take(), target.value(), handler.value()));
}

void unlisten(App& app, CommandCall& call) {
  auto window = calling_window(call);
  if (!window) return call.reply.error(window.error());
  auto event = event_name(call);
  if (!event) return call.reply.error(event.error());
  auto id = id_arg(call, "eventId");
  if (!id) return call.reply.error(id.error());
  app.events().unlisten(window.value(), event.value(), id.value());
  call.reply.json(nullptr);
}

}  // namespace

Facility event_facility() {
  return Facility{"event", nullptr, {{"listen", &listen}, {"unlisten", &unlisten}}, {}};
}

}  // namespace qel

#include "platform/core/call_intake.hpp"

#include <memory>

#include "platform/core/app_origin.hpp"
#include "platform/core/call_protocol.hpp"

namespace qel {

void CallIntake::receive(CommandCall received, ReadSome read_body, Deliver deliver) {
  auto call = std::make_shared<CommandCall>(std::move(received));
  // A window's calls keep their order; a large body in one window holds up no other.
  lanes_.spawn(call->window, [this, call, read = std::move(read_body), deliver = std::move(deliver)] {
    auto bytes = read_whole_body(*call, read);
    if (!bytes) return call->reply.error(bytes.error());
    if (!bytes.value()) return;
    auto arguments = body_of(*call, std::move(*bytes.value()));
    if (!arguments) return call->reply.error(arguments.error());
    call->body = arguments.take();
    post_([call, deliver] { deliver(std::move(*call)); });
  });
}

// The call's whole body; none when the call was answered already (a part kept or refused).
Result<std::optional<std::string>> CallIntake::read_whole_body(CommandCall& call, const ReadSome& read) {
  auto part = body_part_of(call.headers);
  if (!part) {
    auto bytes = read_capped(read, kMaxRequestBody);
    if (!bytes) return Error{bytes.error()};
    return std::optional<std::string>(bytes.take());
  }
  // Only the app's own windows may leave parts with the shell.
  if (call.origin != kAppOrigin || call.window.empty()) {
    call.reply.refuse();
    return std::optional<std::string>();
  }
  if (!*part) return Error{part->error()};
  auto whole = parts_.add(call.window, part->value(), read);
  if (whole && !whole.value()) call.reply.keep_part();
  return whole;
}

}  // namespace qel

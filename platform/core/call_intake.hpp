#pragma once
// Command calls as they come in from the pages: each call's body is read and decoded on a
// worker, so a large one stalls no window, and the call is then handed over on the main
// thread. One window's calls are handed over in the order they came.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/body_parts.hpp"
#include "platform/core/call_body.hpp"
#include "platform/core/command.hpp"
#include "platform/core/result.hpp"
#include "platform/core/serial_lanes.hpp"

namespace qel {

class CallIntake {
 public:
  using Post = std::function<void(std::function<void()>)>;  // runs a task on the main thread
  using Deliver = std::function<void(CommandCall)>;

  explicit CallIntake(Post post) : post_(std::move(post)) {}

  // Reads the call's body through `read_body`, and hands the call with its arguments to
  // `deliver` on the main thread; a body that does not read or decode is answered with the
  // error instead, and a part of a body sent in parts as kept or refused.
  void receive(CommandCall call, ReadSome read_body, Deliver deliver);

  // Drops what a closed window left of bodies it sent in parts.
  void forget(const std::string& window) { parts_.forget(window); }

 private:
  Result<std::optional<std::string>> read_whole_body(CommandCall& call, const ReadSome& read);

  Post post_;
  BodyParts parts_;
  SerialLanes lanes_{2};  // last: its workers end before the parts they add to go
};

}  // namespace qel

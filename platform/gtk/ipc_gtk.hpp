#pragma once
// Command calls over the app scheme, as the core's protocol has them: this side reads the
// request and its body and writes the answer.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/body_parts.hpp"
#include "platform/core/call_protocol.hpp"
#include "platform/core/command.hpp"
#include "platform/core/serial_lanes.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

// What the request says of itself before its body: method, path, page and headers.
CallRequest read_call_request(WebKitURISchemeRequest* request);

class IpcChannel {
 public:
  // `post` runs a task on the main thread; `on_main` tells whether the caller is there.
  IpcChannel(std::function<void(std::function<void()>)> post, std::function<bool()> on_main);

  using Deliver = std::function<void(CommandCall)>;

  // Gives the call the request's body and a reply that answers the request, and hands it to
  // `deliver` on the main thread. The body is read and decoded on a worker, so a large one
  // stalls no window; one window's calls are delivered in the order they came. Requests are
  // answered on the main thread.
  void receive(WebKitURISchemeRequest* request, CommandCall call, Deliver deliver);

  // Answers a request that is not a command call at all.
  static void answer(WebKitURISchemeRequest* request, CallAnswer answer);

  // Drops what a closed window left of bodies it sent in parts.
  void forget(const std::string& window) { parts_.forget(window); }

 private:
  struct Pending {
    GObjectPtr<WebKitURISchemeRequest> request;
    GObjectPtr<GInputStream> body;  // read by the intake until the call is answered
  };

  Result<std::optional<std::string>> read_whole_body(CommandCall& call, const ReadSome& read);
  void finish(std::uint64_t id, Reply reply);

  std::function<void(std::function<void()>)> post_;
  std::function<bool()> on_main_;
  std::map<std::uint64_t, Pending> pending_;
  std::uint64_t next_id_ = 1;
  BodyParts parts_;
  SerialLanes intake_{2};  // last: its workers end before the requests they read go
};

}  // namespace qel::gtk

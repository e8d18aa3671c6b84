#pragma once
// Command calls over the app scheme, as the core's protocol has them: this side reads the
// request, offers its body to the core's intake and writes the answer.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/call_body.hpp"
#include "platform/core/call_protocol.hpp"
#include "platform/core/command.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

// What the request says of itself before its body: method, path, page and headers.
CallRequest read_call_request(WebKitURISchemeRequest* request);

class IpcChannel {
 public:
  // `post` runs a task on the main thread; `on_main` tells whether the caller is there.
  IpcChannel(std::function<void(std::function<void()>)> post, std::function<bool()> on_main);

  using HandOver = std::function<void(CommandCall, ReadSome body)>;

  // Gives the call a reply that answers the request on the main thread, and hands it to
  // `hand_over` with a reader of the request's body, which stays readable (from one worker)
  // until the call is answered.
  void receive(WebKitURISchemeRequest* request, CommandCall call, const HandOver& hand_over);

  // Answers a request that is not a command call at all.
  static void answer(WebKitURISchemeRequest* request, CallAnswer answer);

 private:
  struct Pending {
    GObjectPtr<WebKitURISchemeRequest> request;
    GObjectPtr<GInputStream> body;  // read by the intake until the call is answered
  };

  void finish(std::uint64_t id, Reply reply);

  std::function<void(std::function<void()>)> post_;
  std::function<bool()> on_main_;
  std::map<std::uint64_t, Pending> pending_;
  std::uint64_t next_id_ = 1;
};

}  // namespace qel::gtk

#pragma once
// Command calls over the app scheme: a POST to the IPC path carries the command key in the
// path and the arguments as the body; the reply is a status and a body.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/command.hpp"
#include "platform/core/serial_lanes.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

class IpcChannel {
 public:
  // `post` runs a task on the main thread; `on_main` tells whether the caller is there.
  IpcChannel(std::function<void(std::function<void()>)> post, std::function<bool()> on_main);

  using Deliver = std::function<void(CommandCall)>;

  // Turns the request into a call from the window `label` (empty when the request's web
  // view is none of the windows') and hands it to `deliver` on the main thread. The body is
  // read and decoded on a worker, so a large one stalls no window; one window's calls are
  // delivered in the order they came. Requests are answered on the main thread.
  void receive(WebKitURISchemeRequest* request, const std::string& label, Deliver deliver);

  // Answers a request that is not a command call at all.
  static void answer_status(WebKitURISchemeRequest* request, int status, const std::string& text);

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
  SerialLanes intake_{2};  // last: its workers end before the requests they read go
};

}  // namespace qel::gtk

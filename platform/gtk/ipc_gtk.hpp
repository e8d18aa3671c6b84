#pragma once
// Command calls over the app scheme: a POST to the IPC path carries the command key in the
// path and the arguments as the body; the reply is a status and a body.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/command.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

class IpcChannel {
 public:
  // `post` runs a task on the main thread; `on_main` tells whether the caller is there.
  IpcChannel(std::function<void(std::function<void()>)> post, std::function<bool()> on_main);

  // Turns the request into a call from the window `label` (empty when the request's web
  // view is none of the windows'). Requests are answered on the main thread.
  CommandCall receive(WebKitURISchemeRequest* request, const std::string& label);

  // Answers a request that is not a command call at all.
  static void answer_status(WebKitURISchemeRequest* request, int status, const std::string& text);

 private:
  void finish(std::uint64_t id, const Reply& reply);

  std::function<void(std::function<void()>)> post_;
  std::function<bool()> on_main_;
  std::map<std::uint64_t, GObjectPtr<WebKitURISchemeRequest>> pending_;
  std::uint64_t next_id_ = 1;
};

}  // namespace qel::gtk

#pragma once
// The page–shell protocol: a page calls a command with a POST to the IPC path of the app
// scheme, naming the percent-encoded command key in the path and sending its arguments as
// the body; the answer is a status, a content type and a body. The runtime only reads the
// request and writes the answer.

#include <map>
#include <optional>
#include <string>

#include "platform/core/command.hpp"
#include "platform/core/result.hpp"

namespace qel {

// What the runtime reads of a request, before its body.
struct CallRequest {
  std::string method;
  std::string path;          // beginning with the IPC path
  std::string page_address;  // of the page in the requesting web view; empty when none
  std::map<std::string, std::string> headers;  // lower-case names
};

struct CallAnswer {
  int status;
  std::string content_type;
  std::string body;
};

// The answer to a request that is no command call; none for one that is.
std::optional<CallAnswer> not_a_call(const CallRequest& request);

// The call the request makes from the window `label` (empty when the web view is none of
// the windows'), its key read once. Its body and its reply are the runtime's to give it.
CommandCall call_from(CallRequest request, std::string label);

// The call's arguments from the request body, as its content type says; the refusal of a
// body that nests too deeply.
Result<CallBody> body_of(const CommandCall& call, std::string bytes);

// The status and body that carry the reply back to the page.
CallAnswer answer_for(Reply reply);

}  // namespace qel

/*
 * Translates between web requests and command calls in both directions. On the way in, not_a_call
 * turns away other methods, call_from builds the call from path, page and headers, and body_of
 * decodes the bytes using the content type kept in those headers. On the way out, answer_for maps
 * each kind of reply to a status and content type.
 */
#include "platform/core/call_protocol.hpp"

#include "platform/core/app_origin.hpp"
#include "platform/core/asset_serving.hpp"
#include "platform/core/call_body.hpp"

namespace qel {
namespace {

constexpr char kText[] = "text/plain; charset=utf-8";

// A request that names another origin than its page's (from a frame of another site)
// counts as coming from there.
std::string caller_origin(const CallRequest& request) {
  std::string origin = request.page_address.empty() ? std::string() : origin_of(request.page_address);
  // With no page address the origin is empty, so a non-empty header wins.
  if (auto it = request.headers.find("origin"); it != request.headers.end() && it->second != origin)
    return it->second;
  return origin;
}

std::string command_key(std::string_view path) {
  if (path.starts_with(kIpcPath)) path.remove_prefix(kIpcPath.size());
  // A path that does not decode is used as it stands, so it still yields a key.
  return percent_decode(path).value_or(std::string(path));
}

}  // namespace

std::optional<CallAnswer> not_a_call(const CallRequest& request) {
  if (request.method != "POST") return CallAnswer{405, kText, "command calls are POST requests"};
  return std::nullopt;
}

CommandCall call_from(CallRequest request, std::string label) {
  CommandCall call = call_of(command_key(request.path));
  call.window = std::move(label);
  // Must come before the headers are moved out, since it looks up "origin" in them.
  call.origin = caller_origin(request);
  call.headers = std::move(request.headers);
  return call;
}

Result<CallBody> body_of(const CommandCall& call, std::string bytes) {
  auto type = call.headers.find("content-type");
  return decode_call_body(std::move(bytes), type == call.headers.end() ? std::string_view() : type->second);
}

CallAnswer answer_for(Reply reply) {
  switch (reply.kind) {
    case Reply::Kind::json:
      return {200, "application/json", std::move(reply.body)};
    case Reply::Kind::bytes:
      return {200, "application/octet-stream", std::move(reply.body)};
    case Reply::Kind::error:
      return {400, kText, std::move(reply.body)};
    case Reply::Kind::kept:
      return {202, kText, ""};
    case Reply::Kind::refused:
      break;
  }
  return {403, kText, ""};
}

}  // namespace qel

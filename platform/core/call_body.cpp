/*
 * Turns a request's byte stream into a call's arguments in two steps. read_capped gathers the
 * bytes into one string and gives up once they pass the cap. decode_call_body then moves that
 * string into a CallBody, parsed or raw. Failures come back as error texts built by the small
 * functions here.
 */
#include "platform/core/call_body.hpp"

#include <algorithm>

#include "platform/core/json_depth.hpp"

namespace qel {
namespace {

// The shift rounds down, so a cap of 1.5 MiB would read "1 MiB".
std::string mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

std::string request_too_large(std::size_t cap) {
  return "the request body is larger than " + mebibytes(cap) + ", the most a command takes";
}

std::string reply_too_large(std::string_view what) {
  return std::string(what) + " is larger than " + mebibytes(kMaxReplyBody) + ", the most a reply carries";
}

Result<std::string> read_capped(const ReadSome& read, std::size_t cap, std::size_t size_hint) {
  // The buffer doubles as it fills, so a stream that hands out small pieces costs no more
  // than one that hands out large ones.
  constexpr std::size_t kMinRoom = std::size_t{64} << 10;
  std::string body(std::min(size_hint, cap) + kMinRoom, '\0');
  std::size_t used = 0;
  for (;;) {
    // A read given no room could return 0 and pass for the end of the body. Here `used` is at most
    // `cap`, so even the clamped size leaves over 64 KiB free.
    if (body.size() - used < kMinRoom)
      body.resize(std::min(std::max(body.size() * 2, used + kMinRoom), cap + kMinRoom + 1));
    long n = read(body.data() + used, body.size() - used);
    if (n < 0) return Error{"failed to read the request body"};
    used += static_cast<std::size_t>(n);
    if (used > cap) return Error{request_too_large(cap)};
    if (n == 0) break;
  }
  body.resize(used);
  return body;
}

std::string request_too_deep() {
  return "the request body nests deeper than " + std::to_string(kMaxBodyDepth) + " levels, the most a command takes";
}

Result<CallBody> decode_call_body(std::string body, std::string_view content_type) {
  CallBody decoded;
  if (content_type.starts_with("application/json")) {
    if (text_nests_deeper_than(body, kMaxBodyDepth)) return Error{request_too_deep()};
    // With exceptions off, bad JSON yields a discarded value and falls through to the raw branch,
    // `body` still intact.
    auto parsed = nlohmann::json::parse(body.empty() ? std::string_view("{}") : std::string_view(body), nullptr, false);
    if (!parsed.is_discarded()) {
      decoded.json = std::move(parsed);
      return decoded;
    }
  }
  decoded.is_raw = true;
  decoded.raw = std::move(body);
  return decoded;
}

}  // namespace qel

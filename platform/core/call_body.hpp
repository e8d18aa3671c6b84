#pragma once
// The bodies of command calls and of their replies: how large they may be, and how a
// request body becomes the call's arguments. Bodies are read and decoded away from the
// main thread; these functions hold no state and may run on any thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/command.hpp"
#include "platform/core/result.hpp"

namespace qel {

inline constexpr std::size_t kMaxRequestBody = std::size_t{256} << 20;
inline constexpr std::size_t kMaxReplyBody = std::size_t{256} << 20;

// The error of a request body over a cap, and of a reply (a file read) over its cap.
std::string request_too_large(std::size_t cap = kMaxRequestBody);
std::string reply_too_large(std::string_view what);

// Reads a whole body through `read` (bytes read into the buffer, 0 at the end, below 0 on a
// failure), refusing it once it passes `cap` bytes.
using ReadSome = std::function<long(char* buffer, std::size_t size)>;
Result<std::string> read_capped(const ReadSome& read, std::size_t cap, std::size_t size_hint = 0);

// The error of a JSON body that nests deeper than the most a command takes.
std::string request_too_deep();

// The arguments in a request body: JSON for an "application/json" body (an empty one is
// {}), the raw bytes for any other, and for JSON that does not parse. A JSON body that nests
// deeper than kMaxBodyDepth is refused before it is parsed.
Result<CallBody> decode_call_body(std::string body, std::string_view content_type);

}  // namespace qel

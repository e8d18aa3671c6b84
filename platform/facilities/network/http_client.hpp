#pragma once
// The shell's HTTP client, for the updater's feed and package and for the address downloads:
// HTTPS GET with verified certificates and host names, HTTPS-only redirects, a connect
// time-out, an abort of stalled transfers and a cap on the body. A caller may allow plain
// HTTP as well, bound the whole transfer in time, set a floor on its rate, and stop it from
// another thread: the stop aborts the transfer at once, wherever it waits (name lookup,
// handshake, body); a name lookup that has not answered is left to end on its own.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/result.hpp"

namespace qel::network {

struct HttpLimits {
  std::filesystem::path ca_file;  // empty: the system store
  std::chrono::milliseconds connect_timeout;
  std::chrono::milliseconds stall_timeout;  // no byte for this long aborts the transfer
  std::size_t max_body_bytes;
  std::chrono::milliseconds time_limit{0};  // the whole transfer; zero: none
  std::string protocols = "https";          // for the address and every redirect, "http,https"
  // Slower than `min_rate` bytes a second for all of `min_rate_window` aborts the transfer;
  // a zero rate sets no floor.
  std::size_t min_rate = 0;
  std::chrono::seconds min_rate_window{0};
};

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The body is held once: reserved at its announced length, and handed on by moving it.
template <typename Body>
struct BasicHttpResponse {
  long status = 0;
  Body body;
};
using HttpResponse = BasicHttpResponse<std::vector<std::uint8_t>>;
using HttpTextResponse = BasicHttpResponse<std::string>;

// Why a transfer ended without a response.
struct HttpFailure {
  enum class Kind { bad_address, no_answer, timed_out, too_large, redirect, broken_body, stopped };
  Kind kind;
  std::string message;  // reads like "error sending request for url (https://…)"
};

// True for an address that parses and names another scheme than HTTPS.
bool is_plain_address(const std::string& url);

// Any status is a response. A stopped transfer ends in "the transfer was stopped for url (…)"
// and keeps nothing of the body.
std::variant<HttpResponse, HttpFailure> http_transfer(const HttpRequest& request, const HttpLimits& limits,
                                                      std::stop_token stop = {});

// As http_transfer, the body as a string of bytes.
std::variant<HttpTextResponse, HttpFailure> http_transfer_text(const HttpRequest& request, const HttpLimits& limits,
                                                               std::stop_token stop = {});

// As http_transfer, the failure as its message.
Result<HttpResponse> http_get(const HttpRequest& request, const HttpLimits& limits, std::stop_token stop = {});

}  // namespace qel::network

#pragma once
// HTTPS GET with verified certificates and host names, HTTPS-only redirects, a connect
// time-out, an abort of stalled transfers, a cap on the body, and a stop token that aborts
// the transfer at once, wherever it waits (name lookup, handshake, body).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/result.hpp"

namespace qel::updater {

struct HttpLimits {
  std::filesystem::path ca_file;  // empty: the system store
  std::chrono::milliseconds connect_timeout;
  std::chrono::milliseconds stall_timeout;  // no byte for this long aborts the transfer
  std::size_t max_body_bytes;
};

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpResponse {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// True for an address that parses and names another scheme than HTTPS.
bool is_plain_address(const std::string& url);

// Errors read like "error sending request for url (https://…)"; a stopped transfer ends in
// "the transfer was stopped for url (…)" and keeps nothing of the body.
Result<HttpResponse> http_get(const HttpRequest& request, const HttpLimits& limits, std::stop_token stop = {});

}  // namespace qel::updater

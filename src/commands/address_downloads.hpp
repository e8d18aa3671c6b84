#pragma once
// Downloads of what a page names by address (a document to open, a picture to show), through
// the shell's HTTP client: http and https only, for the address and every redirect, capped in
// size, bounded in time, and each on a thread of its own so that a slow server holds none of
// the workers that file I/O and window commands need. A download ends when its page cancels
// it and when the process ends.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/core/app.hpp"
#include "platform/facilities/network/http_client.hpp"

namespace qel {

// The downloads under way, by window and the page's id for them. Destroying the record stops
// every one and waits for its thread.
class AddressDownloads {
 public:
  ~AddressDownloads();
  // Runs `transfer` on a thread of its own; a running download of the same key is stopped.
  void start(const std::string& key, std::function<void(std::stop_token)> transfer);
  // Stops the download of the key, if one runs; its transfer still replies.
  void stop(const std::string& key);

 private:
  struct Running {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void reap_finished();  // under mutex_

  std::mutex mutex_;
  std::multimap<std::string, Running> running_;
};

// The limits of one download: at most `max_bytes` (kMaxReplyBody when larger or zero), the
// whole transfer within `time_limit` (zero: no limit but the stall abort).
network::HttpLimits download_limits(std::size_t max_bytes, std::chrono::milliseconds time_limit);

// What the page is told: the body's bytes for a status from 200 to 299; otherwise a JSON
// object whose `failure` says why ("status" with `status` and `statusText`, "too_large" with
// `limit`, "no_answer", "timed_out", "redirect", "broken_body", "bad_address", "stopped").
std::variant<std::string, nlohmann::json> download_answer(std::variant<network::HttpTextResponse, network::HttpFailure> outcome,
                                                          std::size_t max_bytes);

// `id` (a text the page chose), `url`, optional `limit` (bytes) and `seconds` (the time
// limit); replies as download_answer says.
void download_address(App& app, CommandCall& call);
// `id`: stops the calling window's download of that id, whose call then replies "stopped".
// Replies null.
void cancel_download(App& app, CommandCall& call);

}  // namespace qel

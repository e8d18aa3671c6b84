/*
 * Runs each download a page asks for on its own thread and answers the call from there.
 * `download_address` checks the arguments, derives the limits and hands a transfer to the shared
 * `AddressDownloads`, which keeps the thread under a key of window and id. `cancel_download`
 * builds the same key and only requests a stop; the transfer still gives its own reply. One mutex
 * guards the map of threads, and a flag per thread tells when it can be joined without a long
 * wait.
 */
#include "src/commands/address_downloads.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/call_body.hpp"
#include "platform/core/command_args.hpp"
#include "platform/facilities/network/reason_phrase.hpp"

namespace qel {
namespace {

using network::HttpFailure;
using network::HttpTextResponse;

constexpr std::chrono::seconds kConnectTimeout{30};
constexpr std::chrono::seconds kStallTimeout{30};

// A download is known by its window and the page's id for it.
struct DownloadTarget {
  AddressDownloads* downloads;
  std::string key;
};

Result<DownloadTarget> download_of(App& app, const CommandCall& call) {
  auto window = calling_window(call);
  if (!window) return Error{window.error()};
  auto* downloads = app.state<AddressDownloads>();
  if (!downloads) return Error{state_not_managed(call.command)};
  auto id = text_arg(call, "id");
  if (!id) return Error{id.error()};
  // Window `main` and id `7` give `main`, a newline and `7`, so equal ids in two windows do not
  // meet.
  return DownloadTarget{downloads, window.value() + '\n' + id.value()};
}

const char* failure_name(HttpFailure::Kind kind) {
  switch (kind) {
    case HttpFailure::Kind::bad_address: return "bad_address";
    case HttpFailure::Kind::no_answer: return "no_answer";
    case HttpFailure::Kind::timed_out: return "timed_out";
    case HttpFailure::Kind::too_large: return "too_large";
    case HttpFailure::Kind::redirect: return "redirect";
    case HttpFailure::Kind::broken_body: return "broken_body";
    case HttpFailure::Kind::stopped: return "stopped";
  }
  // Reached only by a value outside the enumeration.
  return "no_answer";
}

// A number argument that may be absent; zero when it is.
Result<double> optional_number(const CommandCall& call, std::string_view key) {
  if (!call.body.json.is_object() || !call.body.json.contains(key) || call.body.json.at(key).is_null()) return 0.0;
  auto number = number_arg(call, key);
  if (!number) return number;
  // The caller converts the number to an integer, which is undefined for NaN or infinity.
  if (!std::isfinite(number.value()) || number.value() < 0)
    return Error{invalid_args(call.command, key, "a number of zero or more")};
  return number;
}

}  // namespace

AddressDownloads::~AddressDownloads() {
  std::multimap<std::string, Running> running;
  {
    // The map is emptied under the lock, but the threads are joined after it is released, so the
    // mutex is not held during the wait.
    std::lock_guard lock(mutex_);
    running.swap(running_);
  }
  // All are asked to stop before the first join, so they wind down together rather than one after
  // another.
  for (auto& [key, download] : running) download.thread.request_stop();
  // The threads are joined here, as `running` goes.
}

void AddressDownloads::reap_finished() {
  // Erasing joins the thread. The flag is the last thing a thread sets, so that join is short and
  // `mutex_` is not held for a whole transfer.
  std::erase_if(running_, [](const auto& entry) { return entry.second.done->load(); });
}

void AddressDownloads::start(const std::string& key, std::function<void(std::stop_token)> transfer) {
  std::lock_guard lock(mutex_);
  // Finished entries stay in the map until the next start clears them here.
  reap_finished();
  // A stopped download keeps its entry until its thread is done, so one key can have several,
  // hence the multimap.
  for (auto [first, last] = running_.equal_range(key); first != last; ++first) first->second.thread.request_stop();
  // Shared by the thread, which sets it, and the map entry, which is polled.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread([transfer = std::move(transfer), done](std::stop_token stop) {
    transfer(std::move(stop));
    done->store(true);
  });
  running_.emplace(key, Running{std::move(thread), std::move(done)});
}

void AddressDownloads::stop(const std::string& key) {
  std::lock_guard lock(mutex_);
  for (auto [first, last] = running_.equal_range(key); first != last; ++first) first->second.thread.request_stop();
}

network::HttpLimits download_limits(std::size_t max_bytes, std::chrono::milliseconds time_limit) {
  // A `max_bytes` of 1000 stays 1000; zero or anything above kMaxReplyBody gives kMaxReplyBody.
  const std::size_t cap = max_bytes == 0 ? kMaxReplyBody : std::min(max_bytes, kMaxReplyBody);
  network::HttpLimits limits{{}, kConnectTimeout, kStallTimeout, cap};
  limits.time_limit = time_limit;
  limits.protocols = "http,https";
  return limits;
}

std::variant<std::string, nlohmann::json> download_answer(std::variant<HttpTextResponse, HttpFailure> outcome,
                                                          std::size_t max_bytes) {
  if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
    nlohmann::json answer{{"failure", failure_name(failure->kind)}};
    // `download_address` passes the limit in force, not the raw argument, so a page that set none
    // still learns which one applied.
    if (failure->kind == HttpFailure::Kind::too_large) answer["limit"] = max_bytes;
    return answer;
  }
  auto& response = std::get<HttpTextResponse>(outcome);
  // A 404 is a completed transfer but still a failure for the page, and its body is dropped.
  // `statusText` is empty when the status has no known phrase.
  if (response.status < 200 || response.status > 299) {
    return nlohmann::json{{"failure", "status"},
                          {"status", response.status},
                          {"statusText", std::string(network::reason_phrase(response.status).value_or(""))}};
  }
  return std::move(response.body);
}

void download_address(App& app, CommandCall& call) {
  auto target = download_of(app, call);
  if (!target) return call.reply.error(target.error());
  auto url = text_arg(call, "url");
  if (!url) return call.reply.error(url.error());
  auto limit = optional_number(call, "limit");
  if (!limit) return call.reply.error(limit.error());
  auto seconds = optional_number(call, "seconds");
  if (!seconds) return call.reply.error(seconds.error());

  // Capped while still a double, because converting one too large for size_t is undefined.
  const auto cap = static_cast<std::size_t>(std::min(limit.value(), static_cast<double>(kMaxReplyBody)));
  // 1.5 seconds become 1500 ms, and anything longer than 86400 seconds counts as 86400.
  const auto time_limit = std::chrono::milliseconds(static_cast<long long>(std::min(seconds.value(), 86400.0) * 1000));
  const network::HttpLimits limits = download_limits(cap, time_limit);
  // std::function needs a copyable callable, so its copies share one reply handle. `call.reply` is
  // moved from here, so argument errors have to be answered before this.
  auto reply = std::make_shared<ReplyHandle>(std::move(call.reply));
  // The transfer outlives this call, so it captures values of its own and nothing of `app` or
  // `call`.
  target.value().downloads->start(target.value().key, [reply, url = url.take(), limits](std::stop_token stop) {
    auto answer = download_answer(network::http_transfer_text({url, {{"Accept", "*/*"}}}, limits, std::move(stop)),
                                  limits.max_body_bytes);
    if (auto* bytes = std::get_if<std::string>(&answer)) reply->bytes(std::move(*bytes));
    else reply->json(std::get<nlohmann::json>(answer));
  });
}

void cancel_download(App& app, CommandCall& call) {
  auto target = download_of(app, call);
  if (!target) return call.reply.error(target.error());
  // Does nothing when no download has the key; the reply is null either way.
  target.value().downloads->stop(target.value().key);
  call.reply.json(nullptr);
}

}  // namespace qel

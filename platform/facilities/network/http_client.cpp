/*
 * Runs one HTTP GET through libcurl and turns its end into either a response or a classified
 * failure. transfer_into checks the address, sets up an easy handle and lets perform drive it;
 * meanwhile curl calls append_body for data and check_progress for the stop and stall checks.
 * These callbacks share one Transfer, where they note an oversize body or a stall, since curl's
 * own code does not tell these apart. classify_failure reads those notes before the curl code. The
 * public functions differ in the body's container and in the form of the failure.
 */
#include "platform/facilities/network/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string_view>

namespace qel::network {
namespace {

struct EasyDelete {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDelete {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDelete {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDelete {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct StringDelete {
  void operator()(char* text) const { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDelete>;
using MultiHandle = std::unique_ptr<CURLM, MultiDelete>;
using HeaderList = std::unique_ptr<curl_slist, ListDelete>;
using UrlHandle = std::unique_ptr<CURLU, UrlDelete>;
using CurlString = std::unique_ptr<char, StringDelete>;

constexpr const char* kUserAgent = "qel-studio-updater/" QEL_VERSION;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Error for_url(std::string_view what, const std::string& url) {
  return Error{std::string(what) + " for url (" + url + ")"};
}

Result<std::string> parse_scheme(const std::string& url) {
  UrlHandle parsed(curl_url());
  if (!parsed) return for_url("builder error", url);
  // Flags of 0 ask for no scheme guessing, so an address without a scheme is an error here.
  if (CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
    return Error{std::string(curl_url_strerror(rc)) + ": " + url};
  char* scheme_raw = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme_raw, 0);
  CurlString scheme(scheme_raw);
  return std::string(scheme ? scheme.get() : "");
}

bool listed(const std::string& protocols, const std::string& scheme) {
  std::string_view rest = protocols;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // Whole names are compared: for "http,https" and "https" the first piece "http" does not
    // match, the rest becomes "https" and does. With no comma left, substr takes all that remains.
    if (rest.substr(0, comma) == scheme) return true;
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return false;
}

// Parses the address and refuses a scheme that is not among the protocols.
Status check_address(const std::string& url, const std::string& protocols) {
  auto scheme = parse_scheme(url);
  if (!scheme) return Error{scheme.error()};
  if (listed(protocols, scheme.value())) return ok_status();
  if (protocols == "https") return for_url("the address does not use a secure protocol like `https`", url);
  return for_url("the address does not use " + protocols, url);
}

using Clock = std::chrono::steady_clock;

// Where the body goes; the transfer knows nothing of the container.
class BodySink {
 public:
  virtual ~BodySink() = default;
  virtual std::size_t size() const = 0;
  virtual void reserve(std::size_t bytes) = 0;
  virtual void append(const char* data, std::size_t n) = 0;
};

template <typename Body>
class BodyOf final : public BodySink {
 public:
  std::size_t size() const override { return body.size(); }
  void reserve(std::size_t bytes) override { body.reserve(bytes); }
  void append(const char* data, std::size_t n) override { body.insert(body.end(), data, data + n); }
  Body body;
};

// State shared between the curl callbacks and classify_failure for one transfer. last_activity
// starts when the object is made and moves only with body data, so connecting and waiting for
// headers count towards the stall time too. `handle` and `body` are borrowed and must outlive the
// transfer.
struct Transfer {
  CURL* handle = nullptr;
  BodySink* body = nullptr;
  bool reserved = false;
  std::size_t max_bytes = 0;
  std::chrono::milliseconds stall_timeout{};
  Clock::time_point last_activity = Clock::now();
  std::stop_token stop;
  bool oversize = false;
  bool stalled = false;
};

// A body whose length the server announced is held in one buffer of that size from the start,
// never in a buffer that grows by copying.
void reserve_announced(Transfer& transfer) {
  transfer.reserved = true;
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // curl reports -1 for a length it was not told, and then the body grows as it arrives. A length
  // above the cap reserves nothing, so an announcement alone cannot claim more than max_bytes.
  if (length > 0 && static_cast<std::uint64_t>(length) <= transfer.max_bytes)
    transfer.body->reserve(static_cast<std::size_t>(length));
}

size_t append_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // With a cap of 100 and 90 bytes held, 10 more fit and 11 do not. Returning 0 for a non-empty
  // piece makes curl fail the transfer with a write error, and the flag lets classify_failure tell
  // this case from others.
  if (transfer->body->size() + n > transfer->max_bytes) {
    transfer->oversize = true;
    return 0;
  }
  if (!transfer->reserved) reserve_announced(*transfer);
  transfer->body->append(data, n);
  transfer->last_activity = Clock::now();
  return n;
}

// Called about once a second while idle; curl's own speed check averages over seconds.
int check_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  // A non-zero return makes curl abort the transfer. A stop sets no flag, as classify_failure asks
  // the token itself.
  if (transfer->stop.stop_requested()) return 1;
  if (Clock::now() - transfer->last_activity < transfer->stall_timeout) return 0;
  transfer->stalled = true;
  return 1;
}

// Whether the transfer ran out of its whole time rather than fell below its rate.
bool out_of_time(CURL* handle, const HttpLimits& limits) {
  if (limits.time_limit.count() == 0) return false;
  curl_off_t took_us = 0;
  curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &took_us);
  // With 50 ms of slack and a limit of 10000 ms, 9960 ms taken counts as out of time and 9900 ms
  // does not.
  return std::chrono::microseconds(took_us) + std::chrono::milliseconds(50) >= limits.time_limit;
}

HttpFailure classify_failure(CURL* handle, CURLcode code, const Transfer& transfer, const HttpRequest& request,
                             const HttpLimits& limits) {
  using Kind = HttpFailure::Kind;
  const auto failure = [&](Kind kind, std::string_view what) { return HttpFailure{kind, for_url(what, request.url).message}; };
  // The order matters: a stop, the cap and a stall can all end in general curl codes, so they are
  // tested before the code alone is trusted to name the cause.
  if (transfer.stop.stop_requested()) return failure(Kind::stopped, "the transfer was stopped");
  if (transfer.oversize || code == CURLE_FILESIZE_EXCEEDED)
    return failure(Kind::too_large, "response body exceeds the limit of " + std::to_string(transfer.max_bytes) + " bytes");
  if (transfer.stalled) return failure(Kind::timed_out, "request timed out: the server stopped sending");
  curl_off_t connected = 0;
  curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
  // curl uses this one code for the connect time-out, the whole-time limit and the low-speed
  // floor. A connect time of 0 means no connection was made, and that case falls through to
  // no_answer.
  if (code == CURLE_OPERATION_TIMEDOUT && connected > 0) {
    if (limits.min_rate > 0 && !out_of_time(handle, limits))
      return failure(Kind::timed_out, "request timed out: the server sent less than " + std::to_string(limits.min_rate) +
                                          " bytes a second");
    return failure(Kind::timed_out, "request timed out");
  }
  // Also after a redirect: the server it led to did not answer.
  if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_OPERATION_TIMEDOUT)
    return failure(Kind::no_answer, "error sending request");
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // A redirect to a refused protocol fails with another code but leaves the 3xx status in place,
  // so the status is tested as well.
  if (code == CURLE_TOO_MANY_REDIRECTS || (status >= 300 && status < 400)) return failure(Kind::redirect, "error following redirect");
  if (code == CURLE_BAD_CONTENT_ENCODING) return failure(Kind::broken_body, "error decoding response body");
  if (status != 0) return failure(Kind::broken_body, "request or response body error");
  return failure(Kind::no_answer, "error sending request");
}

// Runs the transfer on a multi handle, whose wait a stop request cuts short.
CURLcode perform(CURL* handle, const std::stop_token& stop) {
  MultiHandle multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  // This stays the result when the loop ends without a finished message, on a stop or a multi
  // error, so such an end does not look like success.
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  {
    // curl_multi_wakeup may be called from another thread, and it ends a poll under way. The
    // callback's destructor waits for a call still running, so after this block none can touch the
    // multi handle during its clean-up.
    std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
    for (int running = 1; running > 0 && !stop.stop_requested();) {
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      if (running > 0 && curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
  }
  curl_multi_remove_handle(multi.get(), handle);
  return result;
}

template <typename Body>
std::variant<BasicHttpResponse<Body>, HttpFailure> transfer_into(const HttpRequest& request, const HttpLimits& limits,
                                                                 std::stop_token stop) {
  using Kind = HttpFailure::Kind;
  if (stop.stop_requested()) return HttpFailure{Kind::stopped, for_url("the transfer was stopped", request.url).message};
  if (auto address = check_address(request.url, limits.protocols); !address)
    return HttpFailure{Kind::bad_address, address.error()};
  init_curl_once();
  EasyHandle handle(curl_easy_init());
  if (!handle) return HttpFailure{Kind::bad_address, for_url("builder error", request.url).message};

  HeaderList headers;
  for (const auto& [name, value] : request.headers) {
    curl_slist* extended = curl_slist_append(headers.get(), (name + ": " + value).c_str());
    if (!extended) return HttpFailure{Kind::bad_address, for_url("builder error", request.url).message};
    // curl_slist_append returns the head of the same list once there is one, so a reset without
    // the release would free the list just extended. When the append fails, the old list is still
    // owned and gets freed.
    headers.release();
    headers.reset(extended);
  }

  // curl keeps pointers to the header list and to the transfer, which points to the sink, so all
  // three must live until perform returns.
  BodyOf<Body> sink;
  Transfer transfer;
  transfer.handle = handle.get();
  transfer.body = &sink;
  transfer.max_bytes = limits.max_body_bytes;
  transfer.stall_timeout = limits.stall_timeout;
  transfer.stop = std::move(stop);
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, limits.protocols.c_str());
  // check_address saw only the first address; this holds each redirect to the same list.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, limits.protocols.c_str());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, limits.ca_file.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.time_limit.count()));
  // curl calls the progress function only when this is 0, and the stall check depends on it.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &check_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  // Lets curl refuse an announced length over the cap before the body is read; append_body still
  // counts the bytes when no length was announced.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_bytes));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Ending a transfer does not wait for a name lookup under way: its thread is left to end.
  curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
  if (limits.min_rate > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.min_rate));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.min_rate_window.count()));
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

  if (CURLcode code = perform(h, transfer.stop); code != CURLE_OK) return classify_failure(h, code, transfer, request, limits);
  BasicHttpResponse<Body> response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(sink.body);
  return response;
}

}  // namespace

bool is_plain_address(const std::string& url) {
  auto scheme = parse_scheme(url);
  // An address that does not parse gives false, just as an HTTPS one does, so false alone does not
  // mean HTTPS.
  return scheme && scheme.value() != "https";
}

std::variant<HttpResponse, HttpFailure> http_transfer(const HttpRequest& request, const HttpLimits& limits,
                                                      std::stop_token stop) {
  return transfer_into<std::vector<std::uint8_t>>(request, limits, std::move(stop));
}

std::variant<HttpTextResponse, HttpFailure> http_transfer_text(const HttpRequest& request, const HttpLimits& limits,
                                                               std::stop_token stop) {
  return transfer_into<std::string>(request, limits, std::move(stop));
}

Result<HttpResponse> http_get(const HttpRequest& request, const HttpLimits& limits, std::stop_token stop) {
  auto outcome = http_transfer(request, limits, std::move(stop));
  // Only the message is passed on; a caller that needs the kind of failure has to use
  // http_transfer.
  if (auto* failure = std::get_if<HttpFailure>(&outcome)) return Error{std::move(failure->message)};
  return std::move(std::get<HttpResponse>(outcome));
}

}  // namespace qel::network

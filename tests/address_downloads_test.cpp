/*
 * Runs downloads against a local HTTPS server and checks the answer a page would get: the body as
 * text, or a JSON object naming the failure. Most tests go through fetch, which chains the
 * transfer and the conversion to an answer; two call the transfer directly to see its failure
 * message or its buffer. Time is measured with a steady clock, and the upper bounds leave room for
 * a slow machine while still catching a transfer that ignores its limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>

#include "platform/core/call_body.hpp"
#include "src/commands/address_downloads.hpp"
#include "tests/update_fixtures.hpp"

namespace {

using namespace qel;
using namespace qel::testing;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Small, so that going one byte over the cap costs little: 65536 bytes pass and 65537 do not.
constexpr std::size_t kCap = 64 * 1024;

// A local HTTPS server with a CA made for the suite; the downloads trust that CA.
class AddressDownload : public HttpsSuite {
 protected:
  static void SetUpTestSuite() {
    // This function hides the base class's one of the same name, so that one has to be called by
    // hand.
    HttpsSuite::SetUpTestSuite();
    write_text(root() / "flow.qel", "<definitions/>");
  }

  static network::HttpLimits limits(std::chrono::milliseconds time_limit = {}) {
    network::HttpLimits limits = download_limits(kCap, time_limit);
    limits.ca_file = certificates_->ca_file;
    return limits;
  }
  // The same cap goes to the transfer and to the answer, so the limit reported for a body that is
  // too large is the one that was applied.
  static std::variant<std::string, json> fetch(const std::string& url, network::HttpLimits with = limits(),
                                               std::stop_token stop = {}) {
    return download_answer(network::http_transfer_text({url, {}}, with, std::move(stop)), with.max_body_bytes);
  }
  // Empty for a body, which lets the table below use an empty string for success.
  static std::string failure_of(const std::variant<std::string, json>& answer) {
    auto* failure = std::get_if<json>(&answer);
    return failure ? failure->value("failure", "") : "";
  }
};

TEST(DownloadLimits, TakeTheShellsReplyCapAsTheMostAndAllowPlainHttp) {
  // Zero and anything above the shell's cap both end at that cap; 16 MiB is expected back
  // unchanged.
  EXPECT_EQ(download_limits(0, {}).max_body_bytes, kMaxReplyBody);
  EXPECT_EQ(download_limits(kMaxReplyBody + 1, {}).max_body_bytes, kMaxReplyBody);
  EXPECT_EQ(download_limits(16u << 20, {}).max_body_bytes, 16u << 20);
  EXPECT_EQ(download_limits(0, {}).protocols, "http,https");
}

TEST_F(AddressDownload, AnswersTheBodyOrSaysWhyNot) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port()) + "/flow.qel";
  // The cap is tried from both sides, streamed and with an announced length. An ftp address is
  // refused as a bad address when asked for directly, but as a redirect when a server points to
  // it. The redirect to the closed port ends as no answer, which shows that an http target is
  // followed.
  struct Case {
    std::string url;
    std::string failure;  // empty: the body
  } cases[] = {
      {server_->url("/files/flow.qel"), ""},
      {server_->url("/status/404"), "status"},
      {server_->url("/status/500"), "status"},
      {server_->url("/stream/" + std::to_string(kCap + 1)), "too_large"},
      {server_->url("/announced/" + std::to_string(kCap + 1)), "too_large"},
      {server_->url("/stream/" + std::to_string(kCap)), ""},
      {server_->url("/redirect?to=ftp://127.0.0.1/flow.qel"), "redirect"},
      {server_->url("/redirect?to=" + closed), "no_answer"},
      {closed, "no_answer"},
      {"ftp://127.0.0.1/flow.qel", "bad_address"},
      {"file:///etc/hostname", "bad_address"},
      {"not an address", "bad_address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto answer = fetch(c.url);
    EXPECT_EQ(failure_of(answer), c.failure);
  }
  EXPECT_EQ(std::get<std::string>(fetch(server_->url("/files/flow.qel"))), "<definitions/>");
  EXPECT_EQ(std::get<json>(fetch(server_->url("/status/404"))),
            (json{{"failure", "status"}, {"status", 404}, {"statusText", "Not Found"}}));
  EXPECT_EQ(std::get<json>(fetch(server_->url("/stream/" + std::to_string(kCap + 1)))),
            (json{{"failure", "too_large"}, {"limit", kCap}}));
}

TEST_F(AddressDownload, EndsAtItsTimeLimitWhileTheServerStillDrips) {
  const auto started = Clock::now();
  // Two transfers of 800 ms each take about 1.6 s, well under the 4 s allowed below.
  EXPECT_EQ(failure_of(fetch(server_->url("/stall-body"), limits(std::chrono::milliseconds(800)))), "timed_out");
  EXPECT_EQ(failure_of(fetch(server_->url("/stall"), limits(std::chrono::milliseconds(800)))), "timed_out");
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(4));
}

// A server that drips, a byte every 100 ms, falls below the floor on the rate and is given up
// once the floor's window has passed, long before the stall abort or any time limit.
TEST_F(AddressDownload, GivesUpAServerBelowTheFloorOnTheRate) {
  network::HttpLimits slow = limits();
  // At a byte every 100 ms the server sends about 10 bytes a second, a tenth of this floor; the
  // 1000 bytes would take some 100 s.
  slow.min_rate = 100;
  slow.min_rate_window = std::chrono::seconds(1);
  const auto started = Clock::now();
  auto outcome = network::http_transfer_text({server_->url("/drip/1000"), {}}, slow);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
  auto* failure = std::get_if<network::HttpFailure>(&outcome);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->kind, network::HttpFailure::Kind::timed_out);
  EXPECT_EQ(failure->message, "request timed out: the server sent less than 100 bytes a second for url (" +
                                  server_->url("/drip/1000") + ")");
}

// A body whose length the server announces is held in one buffer of that length, not in one
// that grew by copying (which holds up to twice the body).
TEST_F(AddressDownload, HoldsAnAnnouncedBodyInOneBufferOfItsLength) {
  // 5243880 bytes, not a power of two, so a buffer grown by doubling would be unlikely to end
  // within the 4096 bytes of slack allowed below.
  const std::size_t size = (5u << 20) + 1000;
  network::HttpLimits large = limits();
  // The suite's 64 KiB cap would refuse this body.
  large.max_body_bytes = 16u << 20;
  auto outcome = network::http_transfer_text({server_->url("/announced/" + std::to_string(size)), {}}, large);
  auto* response = std::get_if<network::HttpTextResponse>(&outcome);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->body.size(), size);
  EXPECT_LT(response->body.capacity(), size + 4096);
  // The outcome is moved from here on, so the response pointer must not be used after this line.
  auto answer = download_answer(std::move(outcome), large.max_body_bytes);
  EXPECT_EQ(std::get<std::string>(answer).size(), size);
}

TEST_F(AddressDownload, StopsWithinASecondWhenCancelledAndWhenTheRecordGoes) {
  // Declared before the downloads and so destroyed after them, also when the assertion below
  // leaves early, because the workers set these promises.
  std::promise<std::string> cancelled, ended;
  auto downloads = std::make_unique<AddressDownloads>();
  auto run = [&](std::promise<std::string>& outcome) {
    return [&outcome](std::stop_token stop) { outcome.set_value(failure_of(fetch(server_->url("/stall"), limits(), stop))); };
  };
  downloads->start("main\n1", run(cancelled));
  downloads->start("main\n2", run(ended));
  // Gives both transfers time to be under way, so that the stop meets a running one.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  downloads->stop("main\n1");
  auto first = cancelled.get_future();
  // A bounded wait, so that a stop without effect fails the test instead of hanging it on get.
  ASSERT_EQ(first.wait_for(std::chrono::milliseconds(2000)), std::future_status::ready);
  EXPECT_EQ(first.get(), "stopped");

  const auto started = Clock::now();
  // The second download was never stopped by its key; destroying the record has to end it.
  downloads.reset();
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2000));
  EXPECT_EQ(ended.get_future().get(), "stopped");
}

// Addresses made of pieces a page may send: each is answered quickly, as a body or a failure.
TEST_F(AddressDownload, SeededFuzzOfAddressesEndsQuicklyWithAnAnswer) {
  const std::string closed = std::to_string(closed_port());
  const std::vector<std::string> schemes{"http://", "https://", "HTTP://", "ftp://", "file://", "javascript:", "", "qel://"};
  const std::vector<std::string> hosts{"127.0.0.1:" + closed, "127.0.0.1:" + std::to_string(server_->port()),
                                       "[::1", "%zz", "", "127.0.0.1:99999", "user@127.0.0.1:" + closed};
  const std::vector<std::string> paths{"/", "/files/flow.qel", "/status/404", "/%00", "/a b", "?x=\n", "/stream/70000",
                                       "/redirect?to=file:///etc/passwd"};
  // The fixed seed repeats the same draws on each run, though the ports may differ; 40 addresses
  // are drawn from 8 x 7 x 8 = 448 combinations.
  std::mt19937 random(20261217);
  for (int i = 0; i < 40; ++i) {
    const std::string url = schemes[random() % schemes.size()] + hosts[random() % hosts.size()] + paths[random() % paths.size()];
    SCOPED_TRACE(url);
    const auto started = Clock::now();
    // The limit of 3 s leaves one second before the check below fails.
    auto answer = fetch(url, limits(std::chrono::milliseconds(3000)));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(4));
    // Either outcome will do, but a failure must carry a name and a body must keep to the cap;
    // "/stream/70000" is over it.
    if (auto* failure = std::get_if<json>(&answer)) EXPECT_NE(failure->value("failure", ""), "");
    else EXPECT_LE(std::get<std::string>(answer).size(), kCap);
  }
}

}  // namespace

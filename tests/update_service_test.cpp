/*
 * Runs update checks and installs against a local HTTPS server, with real signatures and
 * certificates. The suite's set-up signs one package and writes a set of feeds, most of them wrong
 * in one respect. A test hands one or more feed addresses to a FakeHost, runs a check, the
 * background task or an install on it, and then looks at the reply, the events sent and the update
 * left pending. The server and its files are shared by the whole suite, while each FakeHost starts
 * with no events and nothing pending.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "platform/facilities/updater/update_service.hpp"
#include "platform/facilities/updater/updater_config.hpp"
#include "tests/update_fixtures.hpp"

namespace {

using namespace qel::testing;
using namespace qel::updater;
using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// An event as it was sent, with a note of whether an update was pending at that instant. The note
// is what lets a test prove that the store came before the announcement.
struct Event {
  std::string name;
  json payload;
  bool pending_at_emit;
};

// The application as the update service sees it, with the test's own updater settings.
class FakeHost : public qel::UpdateHost {
 public:
  // The running version is fixed at 0.5.3, so 0.6.0 in a feed is newer and 0.5.2 is lower. The
  // default install names a program path, without which no updater can be built.
  FakeHost(UpdaterSettings settings, InstallInfo install = {"QELStudio", {"qel-studio"}, "/opt/qel/qel-studio", {}})
      : config_{std::move(settings), *qel::parse_semver("0.5.3"), running_target(), std::move(install)} {}

  // Builds a new Updater from the same configuration at each call, so settings that cannot be used
  // come back as an error of the check or install that asked.
  qel::Result<Updater> updater() override { return Updater::build(config_); }
  qel::PendingUpdate& pending_update() override { return pending_; }
  void emit_to_all(const std::string& name, const json& payload) override {
    // The slot is looked into by taking the update out and putting it back. In between it is
    // empty, so a second thread sending an event just then would note false; the test with two
    // checks at once leaves that flag alone.
    auto peek = pending_.take();
    const bool filled = peek.has_value();
    if (peek) pending_.store(std::move(*peek));
    // Checks also run on other threads, so the list is guarded here and events() hands out a copy
    // made under the same lock.
    std::lock_guard lock(mutex_);
    events_.push_back({name, payload, filled});
  }
  qel::Status restart() override {
    ++restarts;
    // An error of its own lets a test tell an install that got as far as the restart from one that
    // failed earlier.
    return qel::Error{"restarted"};
  }

  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

  int restarts = 0;

 private:
  UpdaterConfig config_;
  qel::PendingUpdate pending_;
  std::mutex mutex_;
  std::vector<Event> events_;
};

// Well above the 4096 bytes of the test package. The expected error texts spell the number out as
// 65536, so a change here has to be made there too.
constexpr std::size_t kPackageCap = 64 * 1024;

// The local HTTPS release server, release keys, and feeds for each case.
class UpdateService : public HttpsSuite {
 protected:
  static void SetUpTestSuite() {
    // Comes first because the keys, files and addresses below need the folder, the certificates
    // and the running server.
    HttpsSuite::SetUpTestSuite();
    key_ = new MinisignKey(make_minisign_key(dir_->path(), "release"));
    other_key_ = new MinisignKey(make_minisign_key(dir_->path(), "other"));

    write_bytes(root() / "package-0.6.0", package());
    Bytes tampered = package();
    // Flips one bit of the last byte, 0x2A to 0x2B. Length and header stay right, so the signature
    // check is what has to notice.
    tampered.back() ^= 1;
    write_bytes(root() / "package-tampered", tampered);
    const std::string signature = key_->sign(root() / "package-0.6.0");
    const std::string package_url = server_->url("/files/package-0.6.0");

    // Writes a feed file with a single platform entry. Within this function the name hides the
    // static feed(), which returns the address of such a file. The default platform key ties the
    // suite to 64-bit Linux on x86.
    auto feed = [&](const char* name, const char* version, const std::string& url, const std::string& sig,
                    const char* key = "linux-x86_64") {
      json record = {{"version", version}, {"notes", "Fixes"}, {"pub_date", "2025-01-01T00:00:00Z"},
                     {"platforms", {{key, {{"url", url}, {"signature", sig}}}}}};
      write_text(root() / name, record.dump());
    };
    feed("newer.json", "0.6.0", package_url, signature);
    // The package address of this feed and the next answers with status 500, so a check that tried
    // to download a release that is not newer would fail instead of replying null.
    feed("same.json", "0.5.3", server_->url("/status/500"), signature);
    feed("lower.json", "0.5.2", server_->url("/status/500"), signature);
    feed("build-only.json", "0.5.3+1", package_url, signature);
    feed("tampered.json", "0.6.0", server_->url("/files/package-tampered"), signature);
    // Signing again overwrites the .minisig file on disk, but the good signature was already read
    // into a string for the other feeds.
    feed("other-key.json", "0.6.0", package_url, other_key_->sign(root() / "package-0.6.0"));
    feed("package-404.json", "0.6.0", server_->url("/status/404"), signature);
    feed("package-599.json", "0.6.0", server_->url("/status/599"), signature);
    feed("package-stall.json", "0.6.0", server_->url("/stall-body"), signature);
    feed("package-drip.json", "0.6.0", server_->url("/drip/100000"), signature);
    // One byte over the cap, 65537, so that the limit itself is tested and not just some large
    // size. The next feed asks for the same size by the server's other route.
    feed("package-streamed-big.json", "0.6.0", server_->url("/stream/" + std::to_string(kPackageCap + 1)), signature);
    feed("package-announced-big.json", "0.6.0", server_->url("/announced/" + std::to_string(kPackageCap + 1)),
         signature);
    feed("package-http.json", "0.6.0", "http://127.0.0.1:" + std::to_string(server_->port()) + "/files/package-0.6.0",
         signature);
    // The version equals the running one on purpose: the check still reports the missing platform,
    // which shows that the platform is looked up even when there is nothing newer to install.
    feed("windows-only.json", "0.5.3", package_url, signature, "windows-x86_64");
    write_text(root() / "bad.json", "{\"version\": \"0.6.0\",");
  }
  static void TearDownTestSuite() {
    // The keys may go after the folder, since a MinisignKey holds only paths and its destruction
    // touches no file.
    HttpsSuite::TearDownTestSuite();
    delete other_key_;
    delete key_;
  }

  // Starts with the four bytes that mark an ELF program, which the installer accepts, unlike the
  // two-byte package used for refusals. resize fills only the new places, so the header stays.
  static Bytes package() {
    Bytes bytes = {0x7F, 'E', 'L', 'F'};
    bytes.resize(4096, 0x2A);
    return bytes;
  }
  static std::string feed(const std::string& name) { return server_->url("/files/" + name); }

  // Settings that work with the suite's server and key; a test changes the one value it is about.
  // The stall limit of one second keeps the tests with silent servers short.
  static UpdaterSettings settings(std::vector<std::string> endpoints) {
    UpdaterSettings s;
    s.endpoints = std::move(endpoints);
    s.pubkey = key_->pubkey_setting();
    s.ca_file = certificates_->ca_file;
    s.connect_timeout = std::chrono::seconds(2);
    s.stall_timeout = std::chrono::seconds(1);
    s.max_feed_bytes = 16 * 1024;
    s.max_package_bytes = kPackageCap;
    return s;
  }

  static MinisignKey* key_;
  static MinisignKey* other_key_;
};
MinisignKey* UpdateService::key_;
MinisignKey* UpdateService::other_key_;

TEST_F(UpdateService, NewerVersionIsDownloadedVerifiedStoredAndThenAnnounced) {
  FakeHost host(settings({feed("newer.json")}));
  auto reply = qel::check_for_updates_command(host);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value(), json("0.6.0"));

  auto events = host.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "update:ready");
  EXPECT_EQ(events[0].payload, json("0.6.0"));
  // Had the event gone out before the store, a page that reacted at once would have found nothing
  // to install.
  EXPECT_TRUE(events[0].pending_at_emit) << "the event follows the store";

  auto pending = host.pending_update().take();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->package, package());
  EXPECT_EQ(pending->record.version, "0.6.0");
  EXPECT_EQ(pending->record.current_version, "0.5.3");
  EXPECT_EQ(pending->record.download_url, server_->url("/files/package-0.6.0"));
  EXPECT_EQ(pending->record.notes, "Fixes");
}

// Three ways to have nothing newer: no content, the same version and a lower one. The 0.9.0 put in
// beforehand must survive each of them, since only a newer release may push out what is pending.
TEST_F(UpdateService, NoNewerVersionRepliesNullAndKeepsWhatIsPending) {
  for (const char* endpoint : {"/status/204", "/files/same.json", "/files/lower.json"}) {
    FakeHost host(settings({server_->url(endpoint)}));
    host.pending_update().store({UpdateRecord{.version = "0.9.0"}, Bytes{1, 2, 3}});
    auto reply = qel::check_for_updates_command(host);
    ASSERT_TRUE(reply) << endpoint << ": " << reply.error();
    EXPECT_EQ(reply.value(), json(nullptr)) << endpoint;
    EXPECT_TRUE(host.events().empty()) << endpoint;
    auto kept = host.pending_update().take();
    ASSERT_TRUE(kept) << endpoint;
    EXPECT_EQ(kept->record.version, "0.9.0");
  }
}

// Semantic versioning ignores build metadata when it ranks versions, so 0.5.3+1 and 0.5.3 would be
// equal. The updater counts the difference as newer, which lets a rebuilt release reach its users.
TEST_F(UpdateService, BuildMetadataAloneMakesANewerRelease) {
  FakeHost host(settings({feed("build-only.json")}));
  auto reply = qel::check_for_updates(host);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value(), "0.5.3+1");
}

TEST_F(UpdateService, FailuresAreRepliedWithTheUpdatersTextAndChangeNothing) {
  // These addresses are built ahead of the table because the expected error texts repeat them in
  // full.
  const std::string unreachable = "https://127.0.0.1:" + std::to_string(closed_port()) + "/latest.json";
  const std::string http_feed = "http://127.0.0.1:" + std::to_string(server_->port()) + "/files/newer.json";
  const std::string to_http = server_->url("/redirect?to=" + http_feed);
  const std::string streamed = server_->url("/stream/" + std::to_string(kPackageCap + 1));
  const std::string announced = server_->url("/announced/" + std::to_string(kPackageCap + 1));
  // Where several addresses are given, the table also fixes which error wins. An unreachable
  // address followed by a status 500 reports the unreachable one, and an http address is refused
  // even when the https address before it would have served a good feed.
  struct Case {
    std::vector<std::string> endpoints;
    std::string error;
  } cases[] = {
      {{}, "Updater does not have any endpoints set."},
      {{server_->url("/status/404")}, "Could not fetch a valid release JSON from the remote"},
      {{server_->url("/status/500")}, "Could not fetch a valid release JSON from the remote"},
      {{unreachable}, "error sending request for url (" + unreachable + ")"},
      {{unreachable, server_->url("/status/500")}, "error sending request for url (" + unreachable + ")"},
      {{http_feed}, "The configured updater endpoint must use a secure protocol like `https`."},
      {{server_->url("/files/newer.json"), http_feed},
       "The configured updater endpoint must use a secure protocol like `https`."},
      {{to_http}, "error following redirect for url (" + to_http + ")"},
      {{feed("windows-only.json")},
       "None of the fallback platforms `[\"linux-x86_64-appimage\", \"linux-x86_64\"]` were found in the response "
       "`platforms` object"},
      {{feed("tampered.json")}, "The signature verification failed"},
      {{feed("other-key.json")}, "The signature was created with a different key than the one provided"},
      {{feed("package-404.json")}, "`Download request failed with status: 404 Not Found`"},
      {{feed("package-599.json")}, "`Download request failed with status: 599 <unknown status code>`"},
      {{feed("package-http.json")},
       "the address does not use a secure protocol like `https` for url (http://127.0.0.1:" + std::to_string(server_->port()) + "/files/package-0.6.0)"},
      {{feed("package-streamed-big.json")},
       "response body exceeds the limit of 65536 bytes for url (" + streamed + ")"},
      {{feed("package-announced-big.json")},
       "response body exceeds the limit of 65536 bytes for url (" + announced + ")"},
  };
  for (const Case& c : cases) {
    // A host for each case, so that an event or a pending update can only come from the check
    // under test.
    FakeHost host(settings(c.endpoints));
    auto reply = qel::check_for_updates_command(host);
    ASSERT_FALSE(reply) << c.error;
    EXPECT_EQ(reply.error(), c.error);
    EXPECT_TRUE(host.events().empty()) << c.error;
    EXPECT_FALSE(host.pending_update().take()) << c.error;
  }
}

TEST_F(UpdateService, FeedThatIsNotJsonIsRepliedWithTheJsonReadersText) {
  FakeHost host(settings({feed("bad.json")}));
  auto reply = qel::check_for_updates(host);
  ASSERT_FALSE(reply);
  // Only the start is compared, because the rest of the reader's message describes the place in
  // the text.
  EXPECT_TRUE(reply.error().starts_with("[json.exception.parse_error.101]")) << reply.error();

  // With a second address the unreadable feed is no longer the outcome: the check moves on and
  // finds 0.6.0.
  FakeHost recovered(settings({feed("bad.json"), feed("newer.json")}));
  auto second = qel::check_for_updates(recovered);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second.value(), "0.6.0");
}

TEST_F(UpdateService, FollowsHttpsRedirectsAndTriesTheNextAddressAfterAnErrorStatus) {
  FakeHost redirected(settings({server_->url("/redirect?to=" + feed("newer.json"))}));
  auto reply = qel::check_for_updates(redirected);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value(), "0.6.0");

  FakeHost next(settings({server_->url("/status/500"), feed("newer.json")}));
  EXPECT_TRUE(qel::check_for_updates(next));
}

// Each pair holds the address that is asked and the one the error must name. They are the same
// when the feed stalls; when the package stalls, the feed was read and the package address is
// named.
TEST_F(UpdateService, StalledServersEndInTheTimeOutError) {
  const std::string stalled_feed = server_->url("/stall"), stalled_package = server_->url("/stall-body");
  for (const auto& [endpoint, url] :
       {std::pair{stalled_feed, stalled_feed}, std::pair{feed("package-stall.json"), stalled_package}}) {
    FakeHost host(settings({endpoint}));
    const auto start = std::chrono::steady_clock::now();
    auto reply = qel::check_for_updates(host);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "request timed out: the server stopped sending for url (" + url + ")");
    EXPECT_LT(took, std::chrono::seconds(5));
  }
}

// Covers a stop during the feed and during the package, each for a direct check and for the
// background task. The future is declared after host and stop, so if an assertion leaves early its
// destructor waits for the task before they are destroyed.
TEST_F(UpdateService, AStopAbortsTheTransferUnderWayAtOnceAndNothingIsStoredOrAnnounced) {
  const std::string stalled_feed = server_->url("/stall"), dripping = server_->url("/drip/100000");
  for (const auto& [endpoint, url] :
       {std::pair{stalled_feed, stalled_feed}, std::pair{feed("package-drip.json"), dripping}}) {
    for (const bool background : {false, true}) {
      UpdaterSettings patient = settings({endpoint});
      // With a minute of patience, an end within the time allowed below can only come from the
      // stop and not from the stall limit.
      patient.stall_timeout = std::chrono::seconds(60);
      FakeHost host(patient);
      std::stop_source stop;
      auto outcome = std::async(std::launch::async, [&]() -> qel::Result<std::optional<std::string>> {
        if (!background) return qel::check_for_updates(host, stop.get_token());
        qel::run_update_task(host, stop.get_token());
        return qel::Error{"the background task has no outcome"};
      });
      // The stop must fall inside a transfer, so the test waits until the server counts exactly
      // one. The wait for zero at the end of the round keeps an old connection from being counted
      // in the next.
      ASSERT_TRUE(server_->await_waiting(1)) << url << ": the transfer did not begin";
      const auto stopped_at = std::chrono::steady_clock::now();
      stop.request_stop();
      ASSERT_EQ(outcome.wait_for(std::chrono::seconds(2)), std::future_status::ready) << url;
      EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, std::chrono::milliseconds(300)) << url;
      auto result = outcome.get();
      ASSERT_FALSE(result) << url;
      if (!background) {
        EXPECT_EQ(result.error(), "the transfer was stopped for url (" + url + ")");
      }
      // The background task normally announces a failure, but a stop that was asked for is not
      // announced as one.
      EXPECT_TRUE(host.events().empty()) << url << (background ? " from the background task" : "");
      EXPECT_FALSE(host.pending_update().take()) << url;
      EXPECT_TRUE(server_->await_waiting(0)) << url << ": the connection was not closed";
    }
  }

  // A stop requested before the check begins gives the same error, naming the feed address,
  // although that feed is a good one.
  std::stop_source stopped;
  stopped.request_stop();
  FakeHost host(settings({feed("newer.json")}));
  auto before = qel::check_for_updates(host, stopped.get_token());
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error(), "the transfer was stopped for url (" + feed("newer.json") + ")");
  EXPECT_TRUE(host.events().empty());
}

// Stops 24 checks after a delay of 0 to 30 milliseconds. Either the check succeeded, with the
// whole package stored and one event sent after the store, or it failed with nothing stored and
// nothing sent; a mix of the two is what the test looks for. The fixed seed repeats the same
// delays, though the moment they hit still depends on the machine.
TEST_F(UpdateService, SeededStopsAtAnyMomentLeaveAWholeAnnouncedUpdateOrNothing) {
  std::mt19937 random(34);
  int stored = 0;
  for (int run = 0; run < 24; ++run) {
    FakeHost host(settings({feed("newer.json")}));
    std::stop_source stop;
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random));
    std::thread stopper([&] {
      std::this_thread::sleep_for(delay);
      stop.request_stop();
    });
    auto outcome = qel::check_for_updates(host, stop.get_token());
    // Joined before anything is judged, as the thread uses stop and delay by reference and a
    // std::thread destroyed unjoined ends the process.
    stopper.join();
    auto events = host.events();
    auto pending = host.pending_update().take();
    if (outcome) {
      ++stored;
      ASSERT_TRUE(pending) << "run " << run;
      EXPECT_EQ(pending->package, package());
      ASSERT_EQ(events.size(), 1u);
      EXPECT_TRUE(events[0].pending_at_emit);
    } else {
      EXPECT_FALSE(pending) << "run " << run << ": " << outcome.error();
      EXPECT_TRUE(events.empty()) << "run " << run << ": " << outcome.error();
      EXPECT_TRUE(outcome.error().find("stopped") != std::string::npos) << outcome.error();
    }
  }
  // Only recorded, not checked, since how many checks beat their stop depends on the speed of the
  // machine.
  RecordProperty("checks that ended before their stop", stored);
}

// Both refusals give the same error text, so each part changes one thing only. First the test CA
// is not given; then the CA is the right one, but the certificate is for localhost while the
// address says 127.0.0.1.
TEST_F(UpdateService, CertificatesAreCheckedAgainstTheTrustedCaAndTheHostName) {
  UpdaterSettings system_store = settings({feed("newer.json")});
  system_store.ca_file.clear();
  FakeHost untrusted(system_store);
  auto refused = qel::check_for_updates(untrusted);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "error sending request for url (" + feed("newer.json") + ")");

  std::filesystem::create_directories(dir_->path() / "other-host");
  TestCertificates other_host = make_certificates(dir_->path() / "other-host", "DNS:localhost");
  ReleaseServer wrong_name(other_host, root());
  UpdaterSettings s = settings({wrong_name.url("/files/newer.json")});
  s.ca_file = other_host.ca_file;
  FakeHost mismatched(s);
  auto mismatch = qel::check_for_updates(mismatched);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error(), "error sending request for url (" + wrong_name.url("/files/newer.json") + ")");
}

// The feed would offer an update in both parts, so the errors come from the missing key and the
// empty program path.
TEST_F(UpdateService, UpdaterIsNotBuiltWithoutAKeyOrAProgramFolder) {
  UpdaterSettings keyless = settings({feed("newer.json")});
  keyless.pubkey.clear();
  FakeHost no_key(keyless);
  auto reply = qel::check_for_updates(no_key);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "Updates are not available in this build.");

  FakeHost no_folder(settings({feed("newer.json")}), InstallInfo{"QELStudio", {}, {}, {}});
  auto folder = qel::check_for_updates(no_folder);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Failed to determine updater package extract path.");
}

// Whichever check comes first, each one announces the release. The slot holds a single update, so
// the first take empties it and the second finds nothing.
TEST_F(UpdateService, TwoChecksAtOnceBothStoreAndBothAnnounce) {
  FakeHost host(settings({feed("newer.json")}));
  std::thread background([&] { qel::run_update_task(host); });
  auto reply = qel::check_for_updates(host);
  background.join();
  ASSERT_TRUE(reply) << reply.error();
  auto events = host.events();
  ASSERT_EQ(events.size(), 2u);
  for (const Event& e : events) EXPECT_EQ(e.name, "update:ready");
  EXPECT_TRUE(host.pending_update().take());
  EXPECT_FALSE(host.pending_update().take());
}

// One package is held at a time: the release that is pending is announced again without a
// download, and an older one pending gives way before a newer one is downloaded.
TEST_F(UpdateService, ThePendingReleaseIsNotDownloadedAgainAndAnOlderOneGivesWay) {
  FakeHost host(settings({feed("newer.json")}));
  // Earlier tests may have fetched the same package from the shared server, so only the growth of
  // the count tells: three checks, one download.
  const int before = server_->served("/files/package-0.6.0");
  for (int check = 0; check < 3; ++check) {
    auto reply = qel::check_for_updates(host);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply.value(), "0.6.0");
  }
  EXPECT_EQ(server_->served("/files/package-0.6.0"), before + 1);
  auto events = host.events();
  ASSERT_EQ(events.size(), 3u);
  for (const Event& e : events) EXPECT_TRUE(e.name == "update:ready" && e.pending_at_emit);

  // The feed offers 0.6.0 but its package answers 404. That 0.5.9 is gone after this failure shows
  // that it was dropped before the download and not on its success.
  FakeHost older(settings({feed("package-404.json")}));
  older.pending_update().store({UpdateRecord{.version = "0.5.9"}, Bytes{1, 2, 3}});
  EXPECT_FALSE(qel::check_for_updates(older));
  EXPECT_FALSE(older.pending_update().take()) << "the older package gave way before the download";
}

// A failure is sent as update:error with the updater's text, and nothing newer is passed over in
// silence. A release that was found is announced by the usual update:ready, as the last part
// shows.
TEST_F(UpdateService, BackgroundTaskAnnouncesOnlyFailures) {
  FakeHost failing(settings({server_->url("/status/500")}));
  qel::run_update_task(failing);
  auto events = failing.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "update:error");
  EXPECT_EQ(events[0].payload, json("Could not fetch a valid release JSON from the remote"));

  FakeHost none(settings({server_->url("/status/204")}));
  qel::run_update_task(none);
  EXPECT_TRUE(none.events().empty());

  FakeHost found(settings({feed("newer.json")}));
  qel::run_update_task(found);
  events = found.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "update:ready");
}

TEST_F(UpdateService, InstallTakesThePendingUpdateOnce) {
  FakeHost host(settings({feed("newer.json")}));
  auto empty = qel::install_update(host);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "No downloaded update is pending. Try checking for updates again.");
  EXPECT_EQ(empty.error().size(), 64u);
  EXPECT_FALSE(host.pending_update().take());

  // These two bytes are no program the installer knows. It refuses them, yet the update has been
  // taken out by then, so the next install finds nothing pending.
  host.pending_update().store({UpdateRecord{.version = "0.6.0"}, Bytes{0x4D, 0x5A}});
  auto refused = qel::install_update(host);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid updater binary format");
  EXPECT_EQ(qel::install_update(host).error(), qel::kNoPendingUpdate) << "a failed install needs a new check";
  EXPECT_EQ(host.restarts, 0);

  host.pending_update().store({UpdateRecord{.version = "0.6.0"}, Bytes{0x4D, 0x5A}});
  // Sized beforehand so that each thread writes an element of its own and no lock is needed.
  std::vector<std::string> errors(2);
  std::thread first([&] { errors[0] = qel::install_update(host).error(); });
  std::thread second([&] { errors[1] = qel::install_update(host).error(); });
  first.join();
  second.join();
  // Either thread may get the update, so the order is settled by sorting: the capital N of the
  // message for nothing pending comes before the small i of the other.
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{qel::kNoPendingUpdate, "invalid updater binary format"}));
}

// The whole way from feed to replaced program, on an executable in a folder of the test's own. The
// install returns here only because the fake restart does, which is why its result is an error
// even though the file was replaced.
TEST_F(UpdateService, InstallReplacesTheExecutableWithTheDownloadedPackageAndRestarts) {
  TempDir program_dir;
  const auto exe = program_dir.path() / "qel-studio";
  write_text(exe, "running build");
  FakeHost host(settings({feed("newer.json")}), InstallInfo{"QELStudio", {exe.string(), "a.qel"}, exe, {}});
  ASSERT_TRUE(qel::check_for_updates(host));

  auto installed = qel::install_update(host);
  EXPECT_EQ(host.restarts, 1);
  EXPECT_EQ(installed.error(), "restarted") << "the fake restart returns";
  EXPECT_EQ(read_bytes(exe), package());
  EXPECT_FALSE(host.pending_update().take());
}

}  // namespace

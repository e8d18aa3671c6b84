// Update transfers in the running application, against a release server that drips its
// package: they leave the workers to file reads and writes and window commands, and they
// end, storing and announcing nothing, as the application ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <functional>
#include <thread>

#include "platform/core/picked_paths.hpp"
#include "platform/facilities/fs/fs_facility.hpp"
#include "platform/facilities/updater/pending_update.hpp"
#include "platform/facilities/updater/update_commands.hpp"
#include "platform/facilities/updater/updater_config.hpp"
#include "src/commands/window_label.hpp"
#include "src/shell/dispatcher.hpp"
#include "src/shell/records.hpp"
#include "tests/fake_app.hpp"
#include "tests/update_fixtures.hpp"

using namespace qel;
using namespace qel::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Escapes every byte except letters and digits, so "/" becomes %2F. The loop variable is unsigned
// because std::isalnum is undefined for other negative values than EOF, and because %02X must then
// print just two digits, which with the percent sign and terminator fill the buffer.
std::string percent_encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(escaped);
  }
  return out;
}

// Searches the scripts run so far, in whichever window, for the event name with its quotes, so a
// longer name containing it does not match. Work still posted is not seen.
bool delivered(const FakeRuntime& runtime, const std::string& event) {
  for (const auto& [window, script] : runtime.scripts_run)
    if (script.find("\"" + event + "\"") != std::string::npos) return true;
  return false;
}

// The tests share one server, key and signed package; each builds its own application with
// shell_app and starts its download with start_four_checks.
class UpdateTransfers : public HttpsSuite {
 protected:
  // The base set-up comes first because dir_ and server_ are used here, and the package is written
  // before it is signed. The feed then pairs that signature with the dripping URL under the
  // running machine's key.
  static void SetUpTestSuite() {
    HttpsSuite::SetUpTestSuite();
    key_ = new MinisignKey(make_minisign_key(dir_->path(), "release"));
    write_text(dir_->path() / "root" / "package", "the package");
    const nlohmann::json feed = {
        {"version", "0.6.0"},
        {"platforms",
         {{running_feed_key(), {{"url", server_->url("/drip/100000")}, {"signature", key_->sign(dir_->path() / "root" / "package")}}}}}};
    write_text(dir_->path() / "root" / "latest.json", feed.dump());
  }
  static void TearDownTestSuite() {
    HttpsSuite::TearDownTestSuite();
    delete key_;
  }

  static std::string running_feed_key() {
    const updater::Target target = updater::running_target();
    return target.os + "-" + target.arch;
  }

  // The shell's dispatcher and file facility, with an updater whose feed drips its package.
  static TestApp shell_app() {
    TestApp t = make_test_app({fs_facility()}, &dispatch, {"main"});
    create_records(*t.app);
    t.app->manage<WindowLabelCounter>();
    updater::UpdaterSettings settings;
    settings.endpoints = {server_->url("/files/latest.json")};
    settings.pubkey = key_->pubkey_setting();
    settings.ca_file = certificates_->ca_file;
    // 0.5.3 is below the feed's 0.6.0, so a check finds an update and goes on to download it.
    t.app->manage<updater::UpdaterConfig>(updater::UpdaterConfig{
        settings, *parse_semver("0.5.3"), updater::running_target(), {"QELStudio", {"qel-studio"}, "/opt/qel/qel-studio", {}}});
    // Both listeners are in place before a check starts, so a script missing later cannot be put
    // down to an event nobody listened for.
    for (const char* event : {"update:ready", "update:error"})
      t.call("plugin:event|listen", {{"event", event}, {"target", {{"kind", "Any"}}}, {"handler", 1}})->wait();
    return t;
  }

  // The start-up check and three picks of Check for Updates…, which join it: one download.
  static std::vector<std::shared_ptr<ReplyBox>> start_four_checks(TestApp& t) {
    spawn_update_task(*t.app);
    EXPECT_TRUE(server_->await_waiting(1)) << "the download did not begin";
    std::vector<std::shared_ptr<ReplyBox>> checks;
    for (int i = 0; i < 3; ++i) checks.push_back(t.call("check_for_updates"));
    // Gives a second download time to reach the server; counted at once, a single waiting
    // connection would prove little.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server_->waiting(), 1) << "the picks joined the check under way";
    return checks;
  }

  static MinisignKey* key_;
};
MinisignKey* UpdateTransfers::key_;

}  // namespace

TEST_F(UpdateTransfers, SaveOpenAndNewWindowsAnswerWithin100MillisecondsWhileFourChecksShareADownload) {
  TestApp t = shell_app();
  auto checks = start_four_checks(t);

  TempDir documents;
  const std::string path = (documents.path() / "a.qel").string();
  t.app->state<PickedPaths>()->add(path);
  struct Case {
    const char* what;
    std::function<std::shared_ptr<ReplyBox>()> call;
    std::string reply;
  } cases[] = {
      {"Save", [&] { return t.call_raw("plugin:fs|write_text_file", "<saved/>", {{"path", percent_encoded(path)}}); },
       "json:null"},
      {"Open", [&] { return t.call("plugin:fs|read_file", {{"path", path}}); }, "bytes:<saved/>"},
      {"a new window", [&] {
         // The reply is not awaited here: this thread must first run the posted build that the
         // reply depends on.
         auto reply = t.call("open_new_window", {{"x", 30}, {"y", 40}});
         t.runtime->run_posted(1);  // the main thread builds the window
         return reply;
       },
       "json:null"},
  };
  // Each call is made inside its timed span, and the order matters: Open expects the bytes that
  // Save wrote.
  for (const Case& c : cases) {
    const auto begin = Clock::now();
    auto reply = c.call()->wait();
    const auto took = Clock::now() - begin;
    EXPECT_EQ(describe(reply), c.reply) << c.what;
    EXPECT_LT(took, 100ms) << c.what;
  }
  EXPECT_EQ(t.runtime->created.size(), 1u);
  // No reply yet means the download was still running through all three timed calls; had it ended,
  // their times would show nothing.
  for (const auto& check : checks) EXPECT_FALSE(check->received()) << "the downloads go on";
}

TEST_F(UpdateTransfers, EndingTheApplicationAbortsTheDownloadsAtOnceAndStoresAndAnnouncesNothing) {
  TestApp t = shell_app();
  auto checks = start_four_checks(t);

  const auto begin = Clock::now();
  t.app->transfers().stop();
  EXPECT_LT(Clock::now() - begin, 1s);
  for (const auto& check : checks)
    EXPECT_EQ(describe(check->wait()),
              "error:the transfer was stopped for url (" + server_->url("/drip/100000") + ")");
  // Runs whatever the stopped checks may have posted, so that the searches below cannot miss an
  // event still in the queue.
  t.runtime->run_posted();
  EXPECT_FALSE(delivered(*t.runtime, "update:ready"));
  EXPECT_FALSE(delivered(*t.runtime, "update:error")) << "the start-up check announces no stop";
  EXPECT_FALSE(t.app->state<PendingUpdate>()->take());
  EXPECT_TRUE(server_->await_waiting(0)) << "the connections were closed";

  // A check asked for as the application ends does not start.
  EXPECT_EQ(describe(t.call("check_for_updates")->wait()), "error:the command ended without a reply");
}

TEST_F(UpdateTransfers, TheApplicationIsGoneWithinASecondOfItsEndMidDownload) {
  TestApp t = shell_app();
  start_four_checks(t);
  const auto begin = Clock::now();
  // Nothing calls stop() first, unlike in the test above: destroying the application has to end
  // the transfer by itself.
  t.app.reset();
  EXPECT_LT(Clock::now() - begin, 1s);
  // The server outlives this test, and start_four_checks counts on finding exactly one waiting
  // connection.
  EXPECT_TRUE(server_->await_waiting(0));
}

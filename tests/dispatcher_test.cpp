/*
 * Sends commands by name through a fake app to the shell's dispatcher and compares each reply,
 * written as text, with the exact answer a page would get. Most tests first create the shell's
 * records, then read or fill them directly to see what a call took, changed or left alone. The
 * last two tests send seeded random calls and require a reply to each, counting the refusals so
 * that a run which never reached them fails.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/core/call_body.hpp"
#include "platform/core/json_depth.hpp"
#include "platform/core/process_arguments.hpp"
#include "platform/facilities/dialog/dialog_facility.hpp"
#include "platform/facilities/updater/update_service.hpp"
#include "platform/facilities/updater/updater_facility.hpp"
#include "src/commands/window_label.hpp"
#include "src/shell/dispatcher.hpp"
#include "src/shell/records.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;
using nlohmann::json;

namespace {

// The records must exist before a command that uses them is called. Without them the call ends in
// a "state not managed" error, as a later test shows.
TestApp shell_app() {
  TestApp t = make_test_app({}, &dispatch, {"main", "window-w1"});
  create_records(*t.app);
  return t;
}

}  // namespace

TEST(Dispatcher, HandlesExactlyTheShellCommandNames) {
  std::vector<std::string> names;
  for (const ShellCommand& c : shell_commands()) names.emplace_back(c.name);
  // The comparison includes the order, so adding, removing or moving an entry in shell_commands()
  // fails here until this list follows.
  EXPECT_EQ(names, (std::vector<std::string>{"get_pending_file", "get_pending_xml", "set_window_file",
                                             "get_startup_args", "focus_window_of_file", "claim_window_file",
                                             "release_file_claim", "open_new_window",
                                             "open_file_in_new_window",
                                             "open_xml_in_new_window", "check_for_updates", "install_update",
                                             "download_address", "cancel_download"}));
  TestApp t = shell_app();
  // Near misses in case, spacing, length and prefix show that the whole name has to match. The
  // refused name is repeated unchanged in the error, even when it is empty.
  for (std::string name : {"Get_pending_file", "get_pending_file ", " get_pending_file", "get_pending_fil",
                           "get_pending_files", "GET_PENDING_XML", "install_updat", "open_file_in_new_window_",
                           "open_window_with_file", "", "plugin_get_pending_file"})
    EXPECT_EQ(describe(t.call(name)->wait()), "error:command " + name + " not found") << "[" << name << "]";
}

TEST(Dispatcher, ThePendingDocumentOfAWindowIsTakenOnceAndOnlyByThatWindow) {
  TestApp t = shell_app();
  // Three mebibytes show that a large document arrives whole. The letter x needs no JSON escape,
  // so the expected reply is just the text between quotes.
  const std::string big(3 * 1024 * 1024, 'x');
  t.app->state<PendingFiles>()->put("main", "/home/u/a.qel");
  t.app->state<PendingXml>()->put("window-w1", big);
  // An empty path is still an entry: its window gets an empty text, not the null that means
  // nothing is pending.
  t.app->state<PendingFiles>()->put("window-w2", "");

  // The only real path waits for main, so window-w1 gets null and main can still take it below.
  // The unknown key is ignored.
  EXPECT_EQ(describe(t.call("get_pending_file", {{"extra", 1}}, "window-w1")->wait()), "json:null");
  EXPECT_EQ(describe(t.call("get_pending_xml", {}, "window-w1")->wait()), "json:\"" + big + "\"");
  EXPECT_EQ(describe(t.call("get_pending_xml", {}, "window-w1")->wait()), "json:null");
  EXPECT_EQ(describe(t.call("get_pending_file", {}, "main")->wait()), "json:\"/home/u/a.qel\"");
  EXPECT_EQ(describe(t.call("get_pending_file", {}, "main")->wait()), "json:null");
  EXPECT_EQ(describe(t.call("get_pending_file", {}, "window-w2")->wait()), "json:\"\"");
}

TEST(Dispatcher, SetWindowFileTakesATextOrNullAndLeavesTheEntryAloneOnBadArguments) {
  TestApp t = shell_app();
  WindowFiles& files = *t.app->state<WindowFiles>();
  struct Case {
    std::string what;
    json args;
    std::string reply;
    std::optional<std::string> entry;
  };
  const std::string wrong = "error:invalid args `path` for command `set_window_file`: expected a string or null, found ";
  // The rows share one app and run in order, so each starts from the entry the row before left. A
  // refused row therefore expects the earlier value: the number 5 and the list both leave /d/b.qel
  // in place.
  for (const Case& c : std::vector<Case>{
           {"a path", {{"path", "/d/a.qel"}}, "json:null", "/d/a.qel"},
           {"another path replaces it", {{"path", "/d/b.qel"}, {"x", 1}}, "json:null", "/d/b.qel"},
           {"a number", {{"path", 5}}, wrong + "a number", "/d/b.qel"},
           {"a list", {{"path", {"/d/c.qel"}}}, wrong + "an array", "/d/b.qel"},
           {"an empty text is a path", {{"path", ""}}, "json:null", ""},
           {"null clears", {{"path", nullptr}}, "json:null", std::nullopt},
           {"a path again", {{"path", "/d/a.qel"}}, "json:null", "/d/a.qel"},
           {"no path clears", json::object(), "json:null", std::nullopt},
           {"arguments that are no object", json::array(),
            "error:invalid args `path` for command `set_window_file`: the arguments are not a JSON object",
            std::nullopt},
       }) {
    EXPECT_EQ(describe(t.call("set_window_file", c.args)->wait()), c.reply) << c.what;
    EXPECT_EQ(files.get("main"), c.entry) << c.what;
  }
  // The window has no entry at this point, so the check after this call shows that the raw bytes
  // were not stored as a path.
  EXPECT_EQ(describe(t.call_raw("set_window_file", "/d/a.qel", {})->wait()),
            "error:invalid args `path` for command `set_window_file`: a raw byte body was sent where JSON arguments "
            "were needed");
  EXPECT_EQ(files.get("main"), std::nullopt);
}

TEST(Dispatcher, AWindowWithoutRecordsOrLabelGetsThePlatformsErrorAndNothingRuns) {
  TestApp t = make_test_app({}, &dispatch);  // no records created
  EXPECT_EQ(describe(t.call("get_pending_file")->wait()),
            "error:state not managed for field `state` on command `get_pending_file`");
  create_records(*t.app);
  // An entry under the empty label gives the refused call something it could wrongly take. Finding
  // it afterwards shows that the missing label stopped the command first.
  t.app->state<PendingFiles>()->put("", "/x");
  EXPECT_EQ(describe(t.call("get_pending_file", {}, "")->wait()),
            "error:the calling window of command `get_pending_file` is unknown");
  EXPECT_EQ(t.app->state<PendingFiles>()->get(""), "/x");
}

TEST(Dispatcher, StartupArgumentsAreTheProcessesWhateverTheCallSends) {
  TestApp t = shell_app();
  const std::string expected = "json:" + json(process_arguments()).dump();
  EXPECT_EQ(describe(t.call("get_startup_args")->wait()), expected);
  // Neither the arguments, an unknown window nor a raw body changes the reply, so this command
  // must not start to check any of them.
  EXPECT_EQ(describe(t.call("get_startup_args", {{"x", 1}}, "other")->wait()), expected);
  EXPECT_EQ(describe(t.call_raw("get_startup_args", "bytes", {})->wait()), expected);
  // Guards the comparisons above against passing on two empty lists.
  EXPECT_GE(process_arguments().size(), 1u);
}

TEST(Dispatcher, TheUpdateCommandsReplyFromATaskWithTheUpdatersOwnErrors) {
  TestApp t = shell_app();
  // The command exists even without the updater. It then replies with an error of its own, and
  // registering the facility on the same app changes that answer.
  EXPECT_EQ(describe(t.call("check_for_updates")->wait()), "error:the updater is not registered");
  ASSERT_TRUE(t.app->add_facility(updater_facility()));
  // This build names no release key, so a check stops before any request.
  EXPECT_EQ(describe(t.call("check_for_updates")->wait()),
            "error:Updates are not available in this build.");
  EXPECT_EQ(describe(t.call("install_update", {{"x", 30}})->wait()), std::string("error:") + kNoPendingUpdate);
}

TEST(Dispatcher, SeededFuzzOfCallsWithDeepArgumentsAnswersEveryCallAndKeepsTheRecords) {
  TestApp t = make_test_app({dialog_facility()}, &dispatch, {"main"});
  create_records(*t.app);
  t.app->manage<WindowLabelCounter>();
  // No call in the run comes from window-wkept, so its document must still be there at the end.
  t.app->state<PendingXml>()->put("window-wkept", "<kept/>");

  // The standard fixes the sequence of mt19937, and the picks use a plain remainder, so a seed
  // gives the same calls on every run. Adding, removing or reordering a draw changes all the
  // rounds after it.
  std::mt19937 random(26);
  // Each command with the keys it reads, so that most calls get as far as the value.
  const std::vector<std::pair<std::string, std::vector<std::string>>> commands{
      {"get_pending_file", {}},
      {"set_window_file", {"path"}},
      {"focus_window_of_file", {"path"}},
      {"claim_window_file", {"path"}},
      {"release_file_claim", {"path"}},
      {"open_new_window", {"x", "y"}},
      {"open_xml_in_new_window", {"xml", "x", "y"}},
      {"plugin:event|listen", {"event", "target", "handler"}},
      {"plugin:event|unlisten", {"event", "eventId"}},
      {"plugin:dialog|open", {"options"}},
      {"plugin:dialog|message", {"message", "title", "kind"}}};
  const std::vector<std::string> leaves{"1", "-2.5", R"("menu:file-open")", R"("/tmp/a.qel")", "null", "true",
                                        R"({"kind":"Any"})", "[]", R"("[[[")"};
  // 64 and 65 lie on either side of the limit that the arguments' error text names. The largest
  // depth is there to show that decoding refuses extreme nesting instead of exhausting the stack.
  const std::size_t depths[] = {0, 1, 3, 64, 65, 100, 510, 511, 2000, 100000};
  auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };

  int refused_bodies = 0, refused_arguments = 0;
  for (int round = 0; round < 800; ++round) {
    const auto& [command, keys] = pick(commands);
    // The command's arguments, each perhaps nested deeply, and now and then a key it ignores.
    std::string body = "{";
    std::size_t deepest = 0;  // of the values, the object around them not counted
    // The bound is drawn again on each pass. It cannot end the loop before the known keys are used
    // up, and it then adds one extra key about half the time, never two.
    for (std::size_t k = 0; k < keys.size() + random() % 2; ++k) {
      const std::size_t depth = random() % 2 == 0 ? pick(depths) : 0;
      const std::string leaf = pick(leaves);
      // An object or array leaf adds a level of its own: depth 3 around [] counts 4. The text leaf
      // "[[[" starts with a quote and adds none, since brackets inside a string do not nest.
      deepest = std::max(deepest, depth + (leaf[0] == '{' || leaf[0] == '[' ? 1 : 0));
      const std::string key = k < keys.size() ? keys[k] : "extra";
      body += (k ? "," : "") + ("\"" + key + "\":") + std::string(depth, '[') + leaf + std::string(depth, ']');
    }
    body += "}";

    auto decoded = decode_call_body(body, "application/json");
    // The added 1 is the object around the values. Decoding must succeed exactly up to the limit,
    // so both a body refused too early and one let through too deep fail here.
    ASSERT_EQ(decoded.ok(), deepest + 1 <= kMaxBodyDepth) << body.substr(0, 200);
    if (!decoded) {
      EXPECT_EQ(decoded.error(), request_too_deep());
      ++refused_bodies;
      continue;
    }
    ASSERT_FALSE(decoded.value().is_raw) << body.substr(0, 200);
    auto reply = t.call(command, std::move(decoded.value().json));
    // A reply may wait for posted work, for a dialog's answer or for another thread, so each pass
    // serves all three. The bound of 200 passes keeps a lost reply from hanging the test.
    for (int wait = 0; !reply->received() && wait < 200; ++wait) {
      t.runtime->run_posted();
      // Taking the list out first leaves an empty one behind, so a callback that opens another
      // dialog cannot disturb this loop. Each dialog is answered as cancelled.
      for (auto& answer : std::exchange(t.runtime->dialog_answers, {})) answer(DialogAnswer{});
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string answer = describe(reply->wait());
    ASSERT_NE(answer, "none") << command << " " << body.substr(0, 200);
    // This is a second, lower limit: a body can decode and still hold an argument the command
    // refuses for its depth.
    if (answer.find("nests deeper than 64 levels") != std::string::npos) ++refused_arguments;
  }
  t.runtime->run_posted();
  EXPECT_GT(refused_bodies, 10);  // the seed sends this many and more
  // Without these counts the test could pass with neither limit ever reached.
  EXPECT_GT(refused_arguments, 10);
  EXPECT_EQ(t.app->state<PendingXml>()->get("window-wkept"), "<kept/>");
  EXPECT_EQ(describe(t.call("get_startup_args")->wait()), "json:" + json(process_arguments()).dump());
}

// What a page may send to the download commands: each call replies once, quickly, with the bytes,
// the reason there are none, or the argument error; a cancel of any id replies null.
TEST(Dispatcher, SeededFuzzOfDownloadArgumentsRepliesToEveryCall) {
  TestApp t = shell_app();
  const std::vector<json> ids{"1", "", "main\n1", 7, nullptr, json::array()};
  // The well-formed web addresses point at port 1 of the local machine, so no round depends on a
  // network. The others have a different scheme, are malformed or empty, or are no text at all.
  const std::vector<json> urls{"http://127.0.0.1:1/a.qel", "https://127.0.0.1:1/", "ftp://127.0.0.1/a", "file:///etc/passwd",
                               "qel://localhost/", "http://[::1", "", "\u0000", 3, nullptr};
  // Besides usable numbers these include one too large for any integer type, a negative, a
  // fraction and a number written as text.
  const std::vector<json> numbers{0, 16, 1e300, -1, 2.5, "16", nullptr, json::object()};
  std::mt19937 random(20261217);
  auto pick = [&](const std::vector<json>& list) { return list[random() % list.size()]; };
  int failures = 0, refusals = 0;
  for (int round = 0; round < 120; ++round) {
    json args{{"id", pick(ids)}, {"url", pick(urls)}};
    if (random() % 2) args["limit"] = pick(numbers);
    if (random() % 2) args["seconds"] = pick(numbers);
    const bool cancel = random() % 4 == 0;
    // A cancel gets the same arguments, including the url and limits it has no use for.
    auto reply = t.call(cancel ? "cancel_download" : "download_address", args);
    const std::string answer = describe(reply->wait());
    ASSERT_NE(answer, "none") << args.dump();
    // A download that fails is a successful reply holding a failure object, while bad arguments
    // give an error reply. The two are counted apart so that both paths must be reached.
    if (answer.starts_with("json:{\"failure\"")) ++failures;
    if (answer.starts_with("error:")) ++refusals;
  }
  EXPECT_GT(failures, 10);
  EXPECT_GT(refusals, 10);
}

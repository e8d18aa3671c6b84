// The page–shell protocol: which requests are calls, the call a request makes (its key read
// once, the origin it counts as coming from), and the answer that carries a reply back.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/call_protocol.hpp"

using namespace qel;

namespace {

// Builds a call as the app's own page sends it; a test names only what differs. Header names are
// given in lower case, as the lookups expect.
CallRequest post(std::string path, std::string page = "qel://localhost/", std::map<std::string, std::string> headers = {}) {
  return CallRequest{"POST", std::move(path), std::move(page), std::move(headers)};
}

}  // namespace

TEST(CallProtocol, OnlyAPostIsACall) {
  // Methods are compared by case, so "post" is turned away like any other.
  for (const char* method : {"GET", "PUT", "post", ""}) {
    auto answer = not_a_call(CallRequest{method, "/ipc/plugin%3Afs%7Cread_file", "qel://localhost/", {}});
    ASSERT_TRUE(answer) << method;
    EXPECT_EQ(answer->status, 405);
    EXPECT_EQ(answer->content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(answer->body, "command calls are POST requests");
  }
  // An empty result means the request is a call and may go on.
  EXPECT_FALSE(not_a_call(post("/ipc/get_pending_file")));
}

TEST(CallProtocol, TheKeyIsReadOnceAsTheCallIsMade) {
  struct Case {
    const char* path;
    const char* command;
    // Three outcomes are told apart: no value for a command without the plugin: prefix, an empty
    // key for one that has the prefix but not both a facility and a command after it, and a filled
    // key otherwise. The prefix is case-sensitive, so Plugin: is an ordinary command.
    std::optional<FacilityKey> facility;
  } cases[] = {
      {"/ipc/plugin%3Afs%7Cread_file", "plugin:fs|read_file", FacilityKey{"fs", "read_file"}},
      {"/ipc/plugin:window-state|filename", "plugin:window-state|filename", FacilityKey{"window-state", "filename"}},
      {"/ipc/get_pending_file", "get_pending_file", std::nullopt},
      {"/ipc/plugin%3Adialog", "plugin:dialog", FacilityKey{}},
      {"/ipc/plugin:|ask", "plugin:|ask", FacilityKey{}},
      {"/ipc/plugin:dialog|", "plugin:dialog|", FacilityKey{}},
      {"/ipc/Plugin:dialog|ask", "Plugin:dialog|ask", std::nullopt},
      {"/ipc/plugin:fs%zz", "plugin:fs%zz", FacilityKey{}},  // not percent-encoded: taken as it stands
  };
  for (const Case& c : cases) {
    // The command is what follows /ipc/, percent-decoded: plugin%3Afs%7Cread_file becomes
    // plugin:fs|read_file, which then splits at the bar into fs and read_file.
    CommandCall call = call_from(post(c.path), "main");
    EXPECT_EQ(call.command, c.command) << c.path;
    // Has to stop the test on a mismatch, because the lines below dereference the call's key.
    ASSERT_EQ(call.facility.has_value(), c.facility.has_value()) << c.path;
    if (c.facility) {
      EXPECT_EQ(call.facility->facility, c.facility->facility) << c.path;
      EXPECT_EQ(call.facility->command, c.facility->command) << c.path;
    }
    EXPECT_EQ(call.window, "main");
  }
}

TEST(CallProtocol, ACallCountsAsComingFromTheOriginItsRequestNames) {
  struct Case {
    const char* page;
    std::map<std::string, std::string> headers;
    // An origin header wins over the page, even when it says "null". Without one, the page's
    // address is cut down to scheme and host, and an empty page leaves the origin empty.
    const char* origin;
  } cases[] = {
      {"qel://localhost/index.html", {}, "qel://localhost"},
      {"qel://localhost/index.html", {{"origin", "qel://localhost"}}, "qel://localhost"},
      {"qel://localhost/index.html", {{"origin", "https://other.example"}}, "https://other.example"},
      {"qel://localhost/index.html", {{"origin", "null"}}, "null"},
      {"https://other.example/a", {}, "https://other.example"},
      {"", {}, ""},
      {"", {{"origin", "qel://localhost"}}, "qel://localhost"},
  };
  for (const Case& c : cases) {
    CommandCall call = call_from(post("/ipc/get_pending_file", c.page, c.headers), "main");
    EXPECT_EQ(call.origin, c.origin) << c.page;
    EXPECT_EQ(call.headers, c.headers);
  }
}

TEST(CallProtocol, TheBodyIsReadAsItsContentTypeSays) {
  CommandCall json_call = call_from(post("/ipc/x", "qel://localhost/", {{"content-type", "application/json"}}), "main");
  CallBody json_body = body_of(json_call, R"({"a":1})").take();
  EXPECT_FALSE(json_body.is_raw);
  EXPECT_EQ(json_body.json, nlohmann::json({{"a", 1}}));
  CommandCall raw_call = call_from(post("/ipc/x"), "main");
  // This call has no content type, so its body stays bytes. The length 8 counts the NUL between
  // the tags, which must survive.
  CallBody raw_body = body_of(raw_call, std::string("<a>\0</a>", 8)).take();
  EXPECT_TRUE(raw_body.is_raw);
  EXPECT_EQ(raw_body.raw, std::string("<a>\0</a>", 8));
}

TEST(CallProtocol, EveryReplyHasItsStatusAndContentType) {
  struct Case {
    // Refused and kept replies go out with an empty body whatever the reply holds: "ignored" must
    // not reach the page.
    Reply reply;
    int status;
    const char* type;
    const char* body;
  } cases[] = {
      {{Reply::Kind::json, "{\"a\":1}"}, 200, "application/json", "{\"a\":1}"},
      {{Reply::Kind::bytes, "<a/>"}, 200, "application/octet-stream", "<a/>"},
      {{Reply::Kind::error, "no such file"}, 400, "text/plain; charset=utf-8", "no such file"},
      {{Reply::Kind::refused, "ignored"}, 403, "text/plain; charset=utf-8", ""},
      {{Reply::Kind::kept, ""}, 202, "text/plain; charset=utf-8", ""},
  };
  for (Case& c : cases) {
    CallAnswer answer = answer_for(c.reply);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(answer.content_type, c.type);
    EXPECT_EQ(answer.body, c.body);
  }
}

TEST(CallProtocol, SeededFuzzOfPathsAndOrigins) {
  std::mt19937 random(18);
  const std::string alphabet = "plugin:|%/aAzZ09-_.\x01\xff";
  // Gives 0 to most characters, the upper bound included. The alphabet favours the letters of
  // plugin: and the separators, and its stray % signs make broken escapes common.
  auto text = [&](size_t most) {
    std::string out(random() % (most + 1), ' ');
    for (char& c : out) c = alphabet[random() % alphabet.size()];
    return out;
  };
  for (int round = 0; round < 2000; ++round) {
    std::map<std::string, std::string> headers;
    if (random() % 2) headers["origin"] = text(20);
    CommandCall call = call_from(post("/ipc/" + text(40), text(30), headers), "main");
    // Compared with the decoded command and not the path, since escapes in the path may decode to
    // the prefix.
    EXPECT_EQ(call.facility.has_value(), call.command.starts_with("plugin:")) << call.command;
    if (call.facility && !call.facility->facility.empty()) {
      // A key that was read must give back the whole command when joined again, so no character is
      // lost in the split. Empty keys are left out, as they do not hold the command's text.
      EXPECT_EQ("plugin:" + call.facility->facility + "|" + call.facility->command, call.command);
    }
  }
}

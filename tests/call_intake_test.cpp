// How command calls come in: their bodies read whole or put together from parts, decoded, and
// handed over on the main thread of a fake runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/core/app_origin.hpp"
#include "platform/core/call_intake.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;

namespace {

const std::string kApp(kAppOrigin);

// Hands out `bytes` a few at a time, as a request's stream does; below 0 once `fail_at` is reached.
ReadSome reads_of(std::string bytes, std::size_t fail_at = std::string::npos) {
  // The position lives in the closure, so a copied reader goes on by itself from where the
  // original stood. The case tables below rely on this: they are const, and the calls in them are
  // copied before they are read.
  return [bytes = std::move(bytes), fail_at, at = std::size_t{0}](char* buffer, std::size_t size) mutable -> long {
    if (at >= fail_at) return -1;
    // The bound fail_at - at stops a read exactly at the failing point: {"a":1} with fail_at 3
    // hands out 3 bytes, and the next read returns -1. At the default npos it never limits
    // anything.
    const std::size_t n = std::min({size, std::size_t{5}, bytes.size() - at, fail_at - at});
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return static_cast<long>(n);
  };
}

// Claims to hand out `size` bytes without holding them.
ReadSome reads_of_size(std::size_t size) {
  // The buffer is left untouched, so a body one byte over the cap costs the test no memory of its
  // own.
  return [size, at = std::size_t{0}](char*, std::size_t room) mutable {
    const std::size_t n = std::min(room, size - at);
    at += n;
    return static_cast<long>(n);
  };
}

// Flattens a reply to one string for the tables. Text is kept for errors and ordinary replies;
// refused and kept show their kind alone.
std::string answered(const std::optional<Reply>& reply) {
  if (!reply) return "none";
  switch (reply->kind) {
    case Reply::Kind::error: return "error:" + reply->body;
    case Reply::Kind::refused: return "refused";
    case Reply::Kind::kept: return "kept";
    default: return "reply:" + reply->body;
  }
}

// The tables fill this by position, so the order of the fields matters: window, origin, headers,
// body.
struct Call {
  std::string window = "main";
  std::string origin = kApp;
  std::map<std::string, std::string> headers;
  ReadSome body = reads_of("");
};

struct Intake {
  FakeRuntime runtime;
  // The task poster captures this, so an Intake must stay where it was made. The runtime is
  // declared first and therefore outlives the intake that posts to it.
  CallIntake intake{[this](std::function<void()> task) { runtime.post(std::move(task)); }};
  std::vector<std::string> delivered;  // "<window> <arguments>", in the order handed over

  // What came of the call: "call:<arguments>" once handed over, or its reply.
  std::string receive(Call c) {
    auto box = std::make_shared<ReplyBox>();
    CommandCall call = call_of("save_document");
    call.window = c.window;
    call.origin = c.origin;
    call.headers = std::move(c.headers);
    call.reply = ReplyHandle(box->sink());
    // Counting from here lets one Intake take several calls in a row and still tell whether this
    // one was handed over.
    const std::size_t before = delivered.size();
    intake.receive(std::move(call), std::move(c.body), [this](CommandCall read) {
      EXPECT_TRUE(runtime.on_main_thread());
      delivered.push_back(read.window + " " + arguments(read.body));
    });
    // Lets the fake runtime work until a reply is in or the call is handed over, and gives up
    // after 100 turns so that a lost call fails instead of hanging in this loop.
    for (int tries = 0; tries < 100 && !box->received() && delivered.size() == before; ++tries) runtime.run_posted(1);
    // Cuts the window and the space off again: "main [1,2]" loses 5 characters. Only the headers
    // and body were moved out of c, so its window still reads.
    if (delivered.size() > before) return "call:" + delivered.back().substr(c.window.size() + 1);
    return answered(box->wait());
  }

  // The prefix tells raw bytes from JSON that would print the same. dump() also drops whitespace,
  // so expected JSON is written without any.
  static std::string arguments(const CallBody& body) { return body.is_raw ? "raw:" + body.raw : body.json.dump(); }
};

// The header value holds the upload, the offset of this part and the size of the whole body: "u1 6
// 9" places its bytes from 6 on in a body of 9.
std::map<std::string, std::string> part(const std::string& value, const char* type = "application/json") {
  return {{kBodyPartHeader, value}, {"content-type", type}};
}

}  // namespace

TEST(CallIntake, ReadsAndDecodesABodyOrAnswersWhyNot) {
  const std::map<std::string, std::string> json{{"content-type", "application/json"}};
  struct Case {
    const char* name;
    Call call;
    std::string outcome;
  };
  const Case cases[] = {
      {"json", {"main", kApp, json, reads_of(R"({"path":"/home/u/a.qel"})")}, R"(call:{"path":"/home/u/a.qel"})"},
      {"empty json", {"main", kApp, json, reads_of("")}, "call:{}"},
      {"raw bytes", {"main", kApp, {}, reads_of("<definitions/>")}, "call:raw:<definitions/>"},
      {"a stream that fails", {"main", kApp, json, reads_of("{\"a\":1}", 3)},
       "error:failed to read the request body"},
      {"over the cap", {"main", kApp, {}, reads_of_size(kMaxRequestBody + 1)}, "error:" + request_too_large()},
      {"too deep", {"main", kApp, json, reads_of(std::string(600, '[') + std::string(600, ']'))},
       "error:" + request_too_deep()},
      // Other origins and unknown windows still reach the handover: the application refuses them.
      {"another origin", {"main", "https://example.com", json, reads_of("{}")}, "call:{}"},
  };
  for (const Case& c : cases) {
    // A new intake for each case, so parts kept by one cannot complete a body in another.
    Intake in;
    EXPECT_EQ(in.receive(c.call), c.outcome) << c.name;
  }
}

TEST(CallIntake, TakesPartsOnlyFromTheAppsOwnWindowsAndWithAHeaderThatReads) {
  struct Case {
    const char* name;
    Call call;
    std::string outcome;
  };
  // "[1,2," brings 5 of 6 bytes and is kept, while "[1,2]" fills its 5 and makes the call at once.
  // The size over the cap is refused although its stream holds a single byte. Depth shows up once
  // the body is whole: the 1200 bytes nest 600 levels.
  const Case cases[] = {
      {"first of two", {"main", kApp, part("u1 0 6"), reads_of("[1,2,")}, "kept"},
      {"the only one", {"main", kApp, part("u1 0 5"), reads_of("[1,2]")}, "call:[1,2]"},
      {"another origin", {"main", "https://example.com", part("u1 0 5"), reads_of("[1,2]")}, "refused"},
      {"no window", {"", kApp, part("u1 0 5"), reads_of("[1,2]")}, "refused"},
      {"a header that does not read", {"main", kApp, part("u1 zero 5"), reads_of("[1,2]")},
       "error:a part of the request body names no upload, offset and size"},
      {"over the cap", {"main", kApp, part("u1 0 " + std::to_string(kMaxRequestBody + 1)), reads_of("[")},
       "error:" + request_too_large()},
      {"longer than it says", {"main", kApp, part("u1 0 2"), reads_of("[1,2]")},
       "error:a part of the request body lies outside its body"},
      {"a stream that fails", {"main", kApp, part("u1 0 5"), reads_of("[1,2]", 2)},
       "error:failed to read the request body"},
      {"too deep once whole", {"main", kApp, part("u1 0 1200"), reads_of(std::string(600, '[') + std::string(600, ']'))},
       "error:" + request_too_deep()},
  };
  for (const Case& c : cases) {
    Intake in;
    EXPECT_EQ(in.receive(c.call), c.outcome) << c.name;
  }
}

TEST(CallIntake, ThePartThatCompletesABodyMakesTheCallWithTheWholeOfIt) {
  Intake in;
  // The later part comes first: 3 bytes from offset 6 on, with 0 to 5 still open.
  EXPECT_EQ(in.receive({"main", kApp, part("u1 6 9"), reads_of("6]}")}), "kept");
  // The same upload name from another window fills that gap for its own body only, so uploads must
  // be told apart by window as well.
  EXPECT_EQ(in.receive({"window-w1", kApp, part("u1 0 9"), reads_of("{\"a\":[")}), "kept");
  EXPECT_EQ(in.receive({"main", kApp, part("u1 0 9"), reads_of("{\"a\":[")}), R"(call:{"a":[6]})");
  // u1 is free again once its body was completed, so this part starts a new one instead of meeting
  // old bytes.
  EXPECT_EQ(in.receive({"main", kApp, part("u1 0 9", "text/plain"), reads_of("{\"a\":[")}), "kept");
  EXPECT_EQ(in.receive({"main", kApp, part("u1 6 9", "text/plain"), reads_of("6]}")}), R"(call:raw:{"a":[6]})");
}

TEST(CallIntake, AClosedWindowsPartsAreDropped) {
  Intake in;
  EXPECT_EQ(in.receive({"main", kApp, part("u1 0 6"), reads_of("[1,2,")}), "kept");
  in.intake.forget("main");
  // Bytes 5 to 6 would complete the body if the first 5 were still there. The answer "kept" shows
  // that they went with the window.
  EXPECT_EQ(in.receive({"main", kApp, part("u1 5 6"), reads_of("3")}), "kept");
  EXPECT_TRUE(in.delivered.empty());
}

TEST(CallIntake, AWindowsCallsAreHandedOverInTheOrderTheyCame) {
  Intake in;
  const std::map<std::string, std::string> json{{"content-type", "application/json"}};
  auto receive = [&](std::string window, std::string body) {
    CommandCall call = call_of("save_document");
    call.window = std::move(window);
    call.origin = kApp;
    call.headers = json;
    in.intake.receive(std::move(call), reads_of(std::move(body)),
                      [&](CommandCall read) { in.delivered.push_back(read.window + " " + read.body.json.dump()); });
  };
  // 200003 bytes at 5 a read take over 40000 reads, so the short bodies sent after it would be
  // done first if nothing held them back.
  const std::string large = "[" + std::string(200000, ' ') + "1]";
  receive("main", large);
  receive("main", "[2]");
  receive("main", "[3]");
  std::size_t ran = 0;
  // Asks only for the tasks still due, one for each call, and stops trying after 100 turns.
  for (int tries = 0; tries < 100 && ran < 3; ++tries) ran += in.runtime.run_posted(3 - ran);
  EXPECT_EQ(in.delivered, (std::vector<std::string>{"main [1]", "main [2]", "main [3]"}));
}

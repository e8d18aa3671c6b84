/*
 * Drives a request body from its stream to the arguments of a call. read_capped gathers what a
 * ReadSome hands out until it returns 0, a failure or more than the cap, and decode_call_body then
 * keeps the bytes raw or turns them into JSON. Nesting is measured on the text before parsing, so
 * the tests pair the text check with the one on parsed values. Limits are tried on both sides,
 * exactly at the bound and one past it.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/core/call_body.hpp"
#include "platform/core/json_depth.hpp"

using namespace qel;
using namespace std::string_literals;

namespace {

// A body handed out in reads of at most `step` bytes, as a stream gives it.
ReadSome reads_of(const std::string& body, std::size_t step, bool fail_at_end = false) {
  // The position sits behind a shared_ptr so that copies of the reader advance together. The body
  // itself is held by reference and must outlive the reader; a temporary such as "abc" lasts just
  // to the end of the full expression that reads it.
  auto offset = std::make_shared<std::size_t>(0);
  return [&body, step, offset, fail_at_end](char* buffer, std::size_t size) -> long {
    // Once the body is used up this is 0, which is how the stream says it has ended: "abc" with a
    // step of 10 gives 3, then 0.
    std::size_t n = std::min({size, step, body.size() - *offset});
    // The failure takes the place of the end, after all bytes were handed out, so a reader that
    // ignored it would return a body that looks whole.
    if (n == 0 && fail_at_end) return -1;
    std::copy_n(body.data() + *offset, n, buffer);
    *offset += n;
    return static_cast<long>(n);
  };
}

}  // namespace

TEST(CallBody, ReadsWholeBodiesAndRefusesThoseOverTheCap) {
  // The cap is inclusive: 3 MiB passes and one byte more is refused. The steps cover many small
  // reads, reads that divide the cap evenly, and a step larger than the cap, where the size of the
  // caller's buffer is what limits a read.
  constexpr std::size_t cap = std::size_t{3} << 20;
  const std::string full(cap, 'x'), over(cap + 1, 'x');
  for (std::size_t step : {std::size_t{1} << 10, std::size_t{1} << 20, std::size_t{4} << 20}) {
    EXPECT_EQ(read_capped(reads_of(full, step), cap).value(), full) << step;
    auto refused = read_capped(reads_of(over, step), cap);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the request body is larger than 3 MiB, the most a command takes");
  }
  // Without an argument the message names 256 MiB, while read_capped above names the cap it was
  // given.
  EXPECT_EQ(request_too_large(), "the request body is larger than 256 MiB, the most a command takes");
  // An empty body fits even a cap of 0, since there is no byte to exceed it.
  EXPECT_EQ(read_capped(reads_of("", 10), 0).value(), "");
  EXPECT_EQ(read_capped(reads_of("abc", 10, true), 10).error(), "failed to read the request body");
}

TEST(CallBody, JsonBodiesBecomeArgumentsAndAnythingElseStaysRawBytes) {
  struct Case {
    std::string body, type;
    bool raw;
    nlohmann::json json;
  };
  // Parameters after the media type do not matter, an empty JSON body counts as {}, and text that
  // fails to parse falls back to raw bytes instead of an error. The explicit length 3 keeps the
  // bytes after the NUL, which a plain literal would lose.
  for (const Case& c : std::vector<Case>{
           {R"({"path":"/a"})", "application/json", false, {{"path", "/a"}}},
           {R"([1,2])", "application/json; charset=utf-8", false, {1, 2}},
           {"", "application/json", false, nlohmann::json::object()},
           {"{not json", "application/json", true, nullptr},
           {R"({"path":"/a"})", "application/octet-stream", true, nullptr},
           {std::string("a\0b", 3), "", true, nullptr},
       }) {
    CallBody decoded = decode_call_body(c.body, c.type).take();
    EXPECT_EQ(decoded.is_raw, c.raw) << c.body;
    if (c.raw) {
      EXPECT_EQ(decoded.raw, c.body);
    } else {
      EXPECT_EQ(decoded.json, c.json) << c.body;
    }
  }
}

namespace {

// The inner text can add a level of its own: two levels of {"a": around {} give {"a":{"a":{}}},
// which is three deep. That is why the object cases below count 511 for a body at the limit of
// 512.
std::string nested(std::size_t levels, std::string_view open = "[", std::string_view close = "]",
                   std::string_view inner = "") {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < levels; ++i) text += close;
  return text;
}

}  // namespace

TEST(CallBody, AJsonBodyDeeperThanTheLimitIsRefusedBeforeItIsParsed) {
  const std::string refused = "error:" + request_too_deep();
  struct Case {
    std::string what, body, type, outcome;  // "json", "raw" or the error
  };
  // An argument sits inside the object of arguments, so 511 arrays under "target" make 512 levels
  // and 512 make 513. Brackets within a string add none, and \" must not end the string, or the
  // 2000 brackets after it would count. Closing brackets alone never raise the depth, so they
  // reach the parser, fail there and stay raw.
  for (const Case& c : std::vector<Case>{
           {"arrays at the limit", nested(512), "application/json", "json"},
           {"arrays over it", nested(513), "application/json", refused},
           {"objects at the limit", nested(511, R"({"a":)", "}", "{}"), "application/json", "json"},
           {"objects over it", nested(512, R"({"a":)", "}", "{}"), "application/json", refused},
           {"an argument deep inside", R"({"target":)" + nested(511) + "}", "application/json", "json"},
           {"an argument over it", R"({"target":)" + nested(512) + "}", "application/json", refused},
           {"a hundred thousand levels", nested(100000), "application/json", refused},
           {"brackets in a text do not count", R"({"xml":")" + nested(2000) + R"("})", "application/json", "json"},
           {"nor after an escaped quote", R"({"xml":"\")" + nested(2000) + R"("})", "application/json", "json"},
           {"closing brackets alone", std::string(2000, ']'), "application/json", "raw"},
           {"a deep body that is no JSON stays bytes", nested(100000), "application/octet-stream", "raw"},
       }) {
    auto decoded = decode_call_body(c.body, c.type);
    const std::string outcome = !decoded ? "error:" + decoded.error() : decoded.value().is_raw ? "raw" : "json";
    EXPECT_EQ(outcome, c.outcome) << c.what;
  }
  EXPECT_EQ(request_too_deep(), "the request body nests deeper than 512 levels, the most a command takes");
}

TEST(JsonDepth, AValueIsLookedAtNoDeeperThanTheLimit) {
  struct Case {
    nlohmann::json value;
    std::size_t depth;
  };
  // Each depth is exact: [1,[2,[3]]] is 3, and a string full of brackets is 0.
  for (const Case& c : std::vector<Case>{{1, 0},
                                         {"[[[", 0},
                                         {nlohmann::json::array(), 1},
                                         {nlohmann::json::object(), 1},
                                         {{1, {2, {3}}}, 3},
                                         {{{"a", {{"b", nlohmann::json::array()}}}}, 3}}) {
    EXPECT_FALSE(nests_deeper_than(c.value, c.depth)) << c.value;
    EXPECT_FALSE(text_nests_deeper_than(c.value.dump(), c.depth)) << c.value;
    // At depth 0 the subtraction would wrap around to the largest size_t, so scalars are checked
    // from one side only.
    if (c.depth > 0) {
      EXPECT_TRUE(nests_deeper_than(c.value, c.depth - 1)) << c.value;
      EXPECT_TRUE(text_nests_deeper_than(c.value.dump(), c.depth - 1)) << c.value;
    }
  }
  // Built level by level, as a parser would: copying it would take a stack frame per level.
  nlohmann::json deep = nlohmann::json::array();
  // Ends with 100001 levels, the first array and one more for each round.
  for (int i = 0; i < 100000; ++i) {
    nlohmann::json outer = nlohmann::json::array();
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  EXPECT_TRUE(nests_deeper_than(deep, kMaxArgumentDepth));
}

TEST(CallBody, SeededBodiesDecodeWithoutLosingAByte) {
  std::mt19937 random(16);
  // The s suffix keeps the NUL in the alphabet. \xff is never valid UTF-8, while \xc3\xa4 is valid
  // when the two bytes meet in that order, so bodies of both kinds come up.
  const std::string alphabet = "{}[]\",:0123456789.eE-+tfnulrs \\\x00\xff\xc3\xa4"s;
  for (int i = 0; i < 3000; ++i) {
    std::string body;
    const std::size_t length = random() % 40;
    for (std::size_t j = 0; j < length; ++j) body += alphabet[random() % alphabet.size()];
    CallBody decoded = decode_call_body(body, "application/json").take();  // 40 bytes never nest too deep
    if (decoded.is_raw) {
      EXPECT_EQ(decoded.raw, body);
    } else {
      // A body accepted as JSON must equal what the parser makes of it alone. Empty text is
      // swapped for {} because parse("") throws.
      EXPECT_EQ(decoded.json, nlohmann::json::parse(body.empty() ? "{}" : body)) << body;
    }
  }
}

/*
 * Checks how a request body sent in parts is put together again for each window. body_part_of
 * reads the header, and BodyParts::add then takes a part's place and a reader for its bytes, and
 * gives the whole body once the last gap is filled. A part that does not fit, or whose reading
 * fails, drops the body it belongs to. The helpers stand in for a request stream and turn results
 * into short texts; a seeded fuzz closes the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/core/body_parts.hpp"

using namespace qel;

namespace {

// The values repeat after 256 bytes. Parts of 1000 bytes would have to be misplaced by 32 parts to
// look right, so any mix-up in the 11-part body below shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 % 256);
  return bytes;
}

BodyPart part(std::string upload, std::size_t offset, std::size_t total) { return {std::move(upload), offset, total}; }

// Hands out `bytes` a few at a time, as a request's stream does.
ReadSome reads_of(std::string bytes, std::size_t step = 7) {
  // The position lives in the lambda, hence mutable, and a copy reads on from its own position. At
  // the end n is 0, which tells the caller that the part is complete.
  return [bytes = std::move(bytes), step, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
    const std::size_t n = std::min({size, step, bytes.size() - at});
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return static_cast<long>(n);
  };
}

// The outcome of one add: "kept", "whole:<size>", or the error text.
std::string add(BodyParts& parts, const std::string& window, const BodyPart& p, std::string bytes) {
  // The error text is returned as it is, so one comparison covers success and refusal.
  auto added = parts.add(window, p, reads_of(std::move(bytes)));
  if (!added) return added.error();
  return added.value() ? "whole:" + std::to_string(added.value()->size()) : "kept";
}

}  // namespace

TEST(BodyParts, TheHeaderNamesUploadOffsetAndSize) {
  // Two levels of result: no header gives no value at all, so the request is an ordinary one,
  // while a malformed header gives a value that holds an error.
  EXPECT_FALSE(body_part_of({{"content-type", "application/json"}}));
  auto read = body_part_of({{"x-qel-body-part", "5f1c-9a 1048576 10485760"}});
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(read->value().upload, "5f1c-9a");
  EXPECT_EQ(read->value().offset, 1048576u);
  EXPECT_EQ(read->value().total, 10485760u);
  // The fields are separated by exactly one space and the numbers are plain decimal digits,
  // without sign or hex prefix. The value of twenty nines does not fit in 64 bits.
  for (const char* bad : {"", "a", "a 1", "a 1 2 3", "a  1 2", " 1 2", "a -1 2", "a 1 +2", "a 1 0x2", "a b 2",
                          "a/b 1 2", "a 99999999999999999999 2", "a 1 2 ", std::string(65, 'a').append(" 0 1").c_str()}) {
    auto refused = body_part_of({{"x-qel-body-part", bad}});
    ASSERT_TRUE(refused) << bad;
    EXPECT_FALSE(*refused) << bad;
    if (!*refused) {
      EXPECT_EQ(refused->error(), "a part of the request body names no upload, offset and size") << bad;
    }
  }
}

TEST(BodyParts, PartsInAnyOrderMakeTheWholeBodyOnce) {
  // 10007 bytes in steps of 1000 make 11 parts, the last of them 7 bytes long.
  const std::string body = pattern(10 * 1000 + 7);
  std::vector<std::size_t> offsets;
  for (std::size_t o = 0; o < body.size(); o += 1000) offsets.push_back(o);
  std::mt19937 random(16);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(offsets.begin(), offsets.end(), random);
    BodyParts parts;
    std::optional<std::string> whole;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      // The reader's step grows from 1 to 971 bytes, so parts arrive in many small reads as well
      // as in a few large ones.
      auto added = parts.add("main", part("u1", offsets[i], body.size()), reads_of(body.substr(offsets[i], 1000), 1 + i * 97));
      ASSERT_TRUE(added) << added.error();
      // The body comes out with the last part added, whichever offset that has, and not before.
      EXPECT_EQ(added.value().has_value(), i + 1 == offsets.size());
      if (added.value()) whole = std::move(added.value());
    }
    EXPECT_EQ(whole, body);
    EXPECT_EQ(parts.held("main"), 0u);
  }
}

TEST(BodyParts, RefusesPartsThatDoNotFitAndDropsTheirBody) {
  struct Case {
    const char* what;
    BodyPart second;
    std::size_t size;
    const char* error;
  } cases[] = {
      {"past the end", part("u", 100, 100), 1, "a part of the request body lies outside its body"},
      {"over the end", part("u", 90, 100), 11, "a part of the request body lies outside its body"},
      {"empty", part("u", 50, 100), 0, "a part of the request body lies outside its body"},
      {"again", part("u", 0, 100), 10, "a part of the request body covers bytes another part brought"},
      {"into the first", part("u", 9, 100), 5, "a part of the request body covers bytes another part brought"},
      {"another size", part("u", 10, 99), 10, "a part of the request body names another size than the parts before it"},
  };
  for (const Case& c : cases) {
    BodyParts parts;
    ASSERT_EQ(add(parts, "main", part("u", 0, 100), std::string(10, 'a')), "kept");
    EXPECT_EQ(add(parts, "main", c.second, std::string(c.size, 'b')), c.error) << c.what;
    EXPECT_EQ(parts.held("main"), 0u) << c.what;
    // What came before is gone: the body starts anew.
    EXPECT_EQ(add(parts, "main", part("u", 10, 100), std::string(90, 'c')), "kept") << c.what;
  }
}

TEST(BodyParts, APartEndsWhereTheNextPartBegins) {
  BodyParts parts;
  ASSERT_EQ(add(parts, "main", part("u", 50, 100), std::string(10, 'a')), "kept");
  // Bytes 45 to 54 run into the part that starts at 50, so the overlap is with a later part, not
  // an earlier one.
  EXPECT_EQ(add(parts, "main", part("u", 45, 100), std::string(10, 'b')),
            "a part of the request body covers bytes another part brought");
  EXPECT_EQ(parts.held("main"), 0u);
  // Parts that touch are no overlap: 50 to 59, 40 to 49, 60 to 99 and finally 0 to 39 fill the
  // body without a gap.
  ASSERT_EQ(add(parts, "main", part("u", 50, 100), std::string(10, 'a')), "kept");
  ASSERT_EQ(add(parts, "main", part("u", 40, 100), std::string(10, 'b')), "kept");
  ASSERT_EQ(add(parts, "main", part("u", 60, 100), std::string(40, 'c')), "kept");
  auto whole = parts.add("main", part("u", 0, 100), reads_of(std::string(40, 'd')));
  ASSERT_TRUE(whole && whole.value());
  EXPECT_EQ(*whole.value(), std::string(40, 'd') + std::string(10, 'b') + std::string(10, 'a') + std::string(40, 'c'));
}

TEST(BodyParts, APartThatFailsToReadOrWhoseWindowClosesMeanwhileLeavesNothing) {
  BodyParts parts;
  ASSERT_EQ(add(parts, "main", part("u", 0, 100), std::string(10, 'a')), "kept");
  int reads = 0;
  // The first read brings one byte and the second fails, so the part breaks off after some of it
  // has arrived.
  auto failing = [&reads](char* buffer, std::size_t) { return ++reads == 1 ? (buffer[0] = 'x', 1L) : -1L; };
  auto failed = parts.add("main", part("u", 10, 100), failing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "failed to read the request body");
  EXPECT_EQ(parts.held("main"), 0u);

  ASSERT_EQ(add(parts, "main", part("u", 0, 100), std::string(10, 'a')), "kept");
  // The window is forgotten from inside the read, so the body disappears after add has accepted
  // the part and before its bytes are complete. add must notice this instead of writing to a body
  // that is gone.
  auto closing = [&parts, bytes = reads_of(std::string(90, 'b'))](char* buffer, std::size_t size) {
    parts.forget("main");
    return bytes(buffer, size);
  };
  auto dropped = parts.add("main", part("u", 10, 100), closing);
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error(), "a part of the request body belongs to a body that was dropped");
  EXPECT_EQ(parts.held("main"), 0u);
  EXPECT_EQ(add(parts, "main", part("u", 10, 100), std::string(90, 'b')), "kept");
}

TEST(BodyParts, ABodyOverTheCapIsRefusedAtItsFirstPart) {
  // The first number limits one body, the second what a window may hold in all.
  BodyParts parts(1000, 4000);
  // The refusal follows from the announced size, though just one byte was sent.
  EXPECT_EQ(add(parts, "main", part("u", 0, 1001), "x"), request_too_large(1000));
  EXPECT_EQ(request_too_large(std::size_t{256} << 20), "the request body is larger than 256 MiB, the most a command takes");
  EXPECT_EQ(add(parts, "main", part("u", 0, 0), "x"), "a part of the request body belongs to an empty body");
  EXPECT_EQ(parts.held("main"), 0u);
  // A body of exactly the cap is accepted, and a single part can be the whole of it.
  EXPECT_EQ(add(parts, "main", part("v", 0, 1000), std::string(1000, 'x')), "whole:1000");
}

TEST(BodyParts, WindowsKeepTheirOwnBodiesAndLeftOnesMakeRoom) {
  BodyParts parts(1000, 2000);
  EXPECT_EQ(add(parts, "main", part("a", 0, 1000), "x"), "kept");
  EXPECT_EQ(add(parts, "other", part("a", 0, 1000), "y"), "kept");  // the same upload name elsewhere
  EXPECT_EQ(add(parts, "main", part("b", 0, 1000), "x"), "kept");
  // Room is counted by announced size, not by bytes received: two bodies with one byte each count
  // 2000.
  EXPECT_EQ(parts.held("main"), 2000u);
  // A third body goes past what a window may hold: the oldest, left behind, goes.
  EXPECT_EQ(add(parts, "main", part("c", 0, 600), "x"), "kept");
  // With "a" dropped, "b" and "c" count 1000 + 600.
  EXPECT_EQ(parts.held("main"), 1600u);
  // If byte 0 of the first "a" were still held, these 999 bytes would complete it.
  EXPECT_EQ(add(parts, "main", part("a", 1, 1000), std::string(999, 'x')), "kept");  // "a" started anew
  EXPECT_EQ(parts.held("other"), 1000u);
  parts.forget("main");
  EXPECT_EQ(parts.held("main"), 0u);
  EXPECT_EQ(parts.held("other"), 1000u);
  // The body of the same name in the other window kept its first byte through all of this, so here
  // it does complete.
  EXPECT_EQ(add(parts, "other", part("a", 1, 1000), std::string(999, 'z')), "whole:1000");
}

TEST(BodyParts, SeededFuzzOfPartsKeepsWithinItsBounds) {
  std::mt19937 random(1604);
  BodyParts parts(5000, 8000);
  const std::string source = pattern(9000);
  int wholes = 0;
  // The upper bound is included: pick(2) gives 0, 1 or 2, so two windows in three are "main".
  auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
  for (int i = 0; i < 10000; ++i) {
    const std::string window = pick(2) ? "main" : "w" + std::to_string(pick(3));
    // Mostly on a grid of 500 bytes, so that bodies complete; now and then anywhere.
    auto grid = [&](std::size_t most) { return pick(9) ? 500 * pick(most / 500) : pick(most); };
    BodyPart p = part("u" + std::to_string(pick(4)), grid(2000), pick(3) ? grid(2000) : pick(6000));
    // Each part holds the source's bytes at its offset, so a whole body is the source's start.
    ReadSome read = reads_of(source.substr(p.offset, pick(3) ? grid(1000) : pick(3000)), 1 + pick(400));
    // About one part in 21 gets a reader that fails after 0 to 3 reads, so bodies are dropped
    // halfway as well.
    if (pick(20) == 0) read = [read, left = pick(3)](char* buffer, std::size_t size) mutable {
      return left-- ? read(buffer, size) : -1L;
    };
    auto added = parts.add(window, p, read);
    // Refusals are expected here and pass unchecked; what counts is that a finished body is right
    // and the limit holds.
    if (added && added.value()) {
      EXPECT_EQ(*added.value(), source.substr(0, p.total));
      ++wholes;
    }
    EXPECT_LE(parts.held(window), 8000u);
  }
  // Without this the test would also pass if no body were ever completed.
  EXPECT_GT(wholes, 50);  // the seed makes this many and more
}

/*
 * Checks how version text is parsed, ordered and written back. Parsing yields an optional value,
 * which the tests test before they use it. Two orders are covered: the plain comparison, which
 * ignores build metadata, and compare_with_build, which consults it when the plain comparison
 * finds a tie.
 */
#include <gtest/gtest.h>

#include "platform/core/semver.hpp"

using qel::parse_semver;

// Neighbours in the list are compared in both directions. Numeric parts count as numbers, so
// beta.2 is below beta.11 and 0.5.3 below 0.5.10; a number ranks below a word, as in alpha.1 and
// alpha.beta.
TEST(SemVer, PrecedenceFollowsTheSemanticVersioningOrder) {
  // Each version is lower than the next.
  const char* ascending[] = {"0.5.2",       "0.5.3-alpha",   "0.5.3-alpha.1", "0.5.3-alpha.beta", "0.5.3-beta",
                             "0.5.3-beta.2", "0.5.3-beta.11", "0.5.3-rc.1",    "0.5.3",            "0.5.10",
                             "0.6.0",       "1.0.0",         "10.0.0"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = parse_semver(ascending[i]), b = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(a && b) << ascending[i];
    EXPECT_TRUE(*a < *b) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_FALSE(*b < *a);
  }
  EXPECT_EQ(compare(*parse_semver("1.2.3+build.5"), *parse_semver("1.2.3")), std::strong_ordering::equal);
}

// The rejected texts include missing or extra numbers, leading zeros (also in a numeric
// pre-release part) and empty parts after a hyphen, a plus or a dot. The accepted text must come
// back unchanged, build metadata included.
TEST(SemVer, RejectsTextThatIsNotAVersion) {
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "v1.2.3", "1.2.3-", "1.2.3-01", "1.2.x",
                          "1.2.3+", "1..3", "-1.2.3", "1.2.3-a..b"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
  auto v = parse_semver("1.2.3-rc.1+sha.5");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->to_string(), "1.2.3-rc.1+sha.5");
}

// Having build metadata outranks having none, and its parts compare like pre-release parts: 2 < 10
// < a, and a.1 is above its prefix a. A higher version still wins over any build, so 1.2.3+z stays
// below 1.2.4.
TEST(SemVer, BuildMetadataBreaksTiesOnlyWhenDecidingAnUpdate) {
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering expected;
  } cases[] = {
      {"1.2.3", "1.2.3", std::strong_ordering::equal},
      {"1.2.3+1", "1.2.3", std::strong_ordering::greater},
      {"1.2.3", "1.2.3+1", std::strong_ordering::less},
      {"1.2.3+2", "1.2.3+10", std::strong_ordering::less},
      {"1.2.3+10", "1.2.3+a", std::strong_ordering::less},
      {"1.2.3+a.1", "1.2.3+a", std::strong_ordering::greater},
      {"1.2.3+z", "1.2.4", std::strong_ordering::less},
      {"1.2.3-rc.1+z", "1.2.3", std::strong_ordering::less},
  };
  for (const Case& c : cases) {
    auto a = parse_semver(c.a), b = parse_semver(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(qel::compare_with_build(*a, *b), c.expected) << c.a << " vs " << c.b;
  }
}

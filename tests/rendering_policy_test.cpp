/*
 * Checks how a text of comma-separated key=value parts becomes a rendering policy.
 * parse_rendering_policy starts from the program's default and lets each part replace one field,
 * or returns an error naming the part it could not read. choose_rendering_policy wraps it for
 * startup: it always yields a policy, falling back to the default with a warning when the text is
 * bad. The expected values are therefore built from default_rendering_policy rather than written
 * out.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/core/rendering_policy.hpp"

using namespace qel;

TEST(RenderingPolicy, TheProgramDrawsWithoutCompositingAndCachesNoPages) {
  const RenderingPolicy chosen = default_rendering_policy();
  EXPECT_EQ(chosen.acceleration, Acceleration::never);
  EXPECT_EQ(chosen.cache, CacheModel::document_viewer);
  EXPECT_FALSE(chosen.memory_pressure.has_value());
}

TEST(RenderingPolicy, EachKeyReplacesOnlyItsPartOfTheProgramsChoice) {
  const RenderingPolicy chosen = default_rendering_policy();
  struct Case {
    const char* text;
    RenderingPolicy expected;
  };
  RenderingPolicy always = chosen;
  always.acceleration = Acceleration::always;
  // Copied from always, not from chosen, so it differs from the default in both acceleration and
  // cache. Its memory_pressure stays empty, which is what memory-limit=engine stands for.
  RenderingPolicy engine_defaults = always;
  engine_defaults.cache = CacheModel::web_browser;
  RenderingPolicy limited = chosen;
  limited.memory_pressure = MemoryPressure{.limit_mib = 160};
  RenderingPolicy on_demand_browser = chosen;
  on_demand_browser.acceleration = Acceleration::on_demand;
  on_demand_browser.cache = CacheModel::document_browser;
  // Empty parts between commas are skipped, and a later part overrides an earlier one with the
  // same key: 160 followed by engine ends with no limit.
  for (const Case& c : std::vector<Case>{{"", chosen},
                                         {",", chosen},
                                         {"acceleration=always", always},
                                         {"acceleration=always,cache=web-browser,memory-limit=engine", engine_defaults},
                                         {"memory-limit=160", limited},
                                         {"memory-limit=160,memory-limit=engine", chosen},
                                         {"cache=document-browser,,acceleration=on-demand", on_demand_browser}}) {
    auto parsed = parse_rendering_policy(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed.value(), c.expected) << c.text;
  }
}

// Values are matched exactly, including their case, and a memory limit must be a plain positive
// number without a unit.
TEST(RenderingPolicy, AValueItCannotReadIsNamedAndTheProgramsChoiceHolds) {
  struct Case {
    const char* text;
    const char* named;
  };
  for (const Case& c : std::vector<Case>{{"acceleration=gpu", "\"gpu\" is no value of acceleration"},
                                         {"acceleration=Always", "\"Always\""},
                                         {"acceleration", "\"acceleration\" is not key=value"},
                                         {"cache=", "\"\" is no value of cache"},
                                         {"compositing=never", "\"compositing\" is no key"},
                                         {"memory-limit=0", "\"0\" is no value of memory-limit"},
                                         {"memory-limit=-5", "\"-5\""},
                                         {"memory-limit=12MiB", "\"12MiB\""},
                                         {"memory-limit=99999999999", "\"99999999999\""},
                                         {"acceleration=always,cache=nothing", "\"nothing\""}}) {
    auto parsed = parse_rendering_policy(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    // Only a fragment is looked for, so the rest of the message can be reworded without touching
    // the table.
    EXPECT_NE(parsed.error().find(c.named), std::string::npos) << c.text << ": " << parsed.error();

    const ChosenRendering chosen = choose_rendering_policy(c.text);
    // One bad part discards the whole text: "acceleration=always,cache=nothing" gives the plain
    // default, not the default with acceleration set to always.
    EXPECT_EQ(chosen.policy, default_rendering_policy()) << c.text;
    ASSERT_TRUE(chosen.warning.has_value()) << c.text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(chosen.warning->rfind("QEL_RENDERING: ", 0), 0u) << *chosen.warning;
  }
}

TEST(RenderingPolicy, AnUnsetVariableIsTheProgramsChoiceWithoutAWarning) {
  // A null pointer stands for the unset variable and is accepted.
  const ChosenRendering unset = choose_rendering_policy(nullptr);
  EXPECT_EQ(unset.policy, default_rendering_policy());
  EXPECT_FALSE(unset.warning.has_value());
  const ChosenRendering set = choose_rendering_policy("acceleration=always");
  EXPECT_EQ(set.policy.acceleration, Acceleration::always);
  EXPECT_FALSE(set.warning.has_value());
}

// Seeded: texts made of the grammar's own pieces and stray bytes either read as a policy or
// give an error; neither hangs nor crashes.
TEST(RenderingPolicy, FuzzedTextsReadOrAreRefused) {
  // The NUL piece is built by count because a "\0" literal would convert to an empty string.
  const std::vector<std::string> pieces{"acceleration", "cache", "memory-limit", "=", ",", "never", "always",
                                        "on-demand", "document-viewer", "web-browser", "engine", "160", "0",
                                        "-", " ", "\xff", std::string(1, '\0'), "==", "4294967296"};
  // The fixed seed replays the same 5000 texts on every run, so a failure can be reproduced.
  // Changing the pieces or the seed changes all the texts.
  std::mt19937 random(27);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    // Zero to seven pieces, so the empty text comes up as well.
    const int length = static_cast<int>(random() % 8);
    for (int j = 0; j < length; ++j) text += pieces[random() % pieces.size()];
    auto parsed = parse_rendering_policy(text);
    if (!parsed.ok()) {
      EXPECT_FALSE(parsed.error().empty()) << text;
    }
  }
}

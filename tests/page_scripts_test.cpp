/*
 * Checks the scripts put into a window's pages: the start-up script built for its label, and the
 * list that joins it with the added scripts.
 */
#include <gtest/gtest.h>

#include "platform/core/page_scripts.hpp"

using namespace qel;

TEST(PageScripts, TheStartUpScriptIsCalledWithTheLabelAsAStringLiteral) {
  struct Case {
    std::string label;
    std::string_view call;
  };
  // The label must be escaped as a string literal, or a quote in it would end the literal early.
  // So a"b\c becomes "a\"b\\c", and a real line break becomes a backslash and an n.
  const Case cases[] = {
      {"main", R"(("main");)"},
      {"window-w0000000000000001", R"(("window-w0000000000000001");)"},
      {R"(a"b\c)", R"(("a\"b\\c");)"},
      {"line\nbreak", R"(("line\nbreak");)"},
  };
  for (const Case& c : cases) {
    const std::string script = window_bootstrap_script(c.label);
    EXPECT_TRUE(script.starts_with("//")) << c.label;
    EXPECT_TRUE(script.ends_with(c.call)) << script.substr(script.size() - 40);
  }
}

TEST(PageScripts, AWindowGetsItsStartUpScriptFirstThenTheAddedOnesInOrderAllInAppPagesOnly) {
  const std::vector<std::vector<std::string>> added{{}, {"added(1);"}, {"added(1);", "added(2);"}};
  for (const auto& sources : added) {
    const auto scripts = window_page_scripts("window-w1", sources);
    // One more than the added scripts, for the start-up script at index 0; added script i is
    // therefore found at i + 1.
    ASSERT_EQ(scripts.size(), sources.size() + 1);
    EXPECT_EQ(scripts[0].source, window_bootstrap_script("window-w1"));
    for (size_t i = 0; i < sources.size(); ++i) EXPECT_EQ(scripts[i + 1].source, sources[i]);
    for (const PageScript& script : scripts) EXPECT_TRUE(script.app_pages_only);
  }
  EXPECT_EQ(app_page_pattern(), "qel://localhost/*");
}

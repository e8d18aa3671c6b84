/*
 * Checks two matchers, glob_match and path_glob_match, against tables of pattern, text and
 * expected verdict. Each test passes its function's address and its rows to one shared loop, so
 * both matchers must keep the same signature.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/glob.hpp"

using namespace qel;

namespace {

struct Case {
  std::string pattern, text;
  bool matches;
};

void expect_matches(bool (*match)(std::string_view, std::string_view), const std::vector<Case>& cases) {
  // The message carries the pattern and text because a failure in any row reports this same source
  // line.
  for (const Case& c : cases) EXPECT_EQ(match(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

}  // namespace

TEST(Glob, LabelsAndAddresses) {
  // The whole text must match, and a star may stand for nothing: "w*" takes "w" but not "xw".
  expect_matches(&glob_match, {{"main", "main", true},
                               {"main", "main2", false},
                               {"window-*", "window-", true},
                               {"window-*", "window-wabc", true},
                               {"window-*", "windows", false},
                               {"w*", "w", true},
                               {"w*", "xw", false},
                               {"*", "", true},
                               {"a*b*c", "a-b-b-c", true},
                               {"a*b*c", "a-c-b", false},
                               {"https://*", "https://a/b/c?d", true}});
}

TEST(PathGlob, StarsWithinAndAcrossComponents) {
  // One star stops at a slash and two cross it; an escaped star is an ordinary character.
  expect_matches(&path_glob_match, {{"/h/**", "/h/a/b/c", true},
                                    {"/h/**", "/h", false},
                                    {"/h/*", "/h/a", true},
                                    {"/h/*", "/h/a/b", false},
                                    {"/h/*.qel", "/h/x.qel", true},
                                    {"/h/*.qel", "/h/d/x.qel", false},
                                    {"/h/\\*", "/h/*", true},
                                    {"/h/\\*", "/h/a", false}});
}

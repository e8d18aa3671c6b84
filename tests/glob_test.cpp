#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/glob.hpp"

using namespace qel;

TEST(Glob, LabelsAndAddresses) {
  struct Case {
    std::string pattern, text;
    bool matches;
  };
  for (const Case& c : std::vector<Case>{{"main", "main", true},
                                         {"main", "main2", false},
                                         {"window-*", "window-", true},
                                         {"window-*", "window-wabc", true},
                                         {"window-*", "windows", false},
                                         {"w*", "w", true},
                                         {"w*", "xw", false},
                                         {"*", "", true},
                                         {"a*b*c", "a-b-b-c", true},
                                         {"a*b*c", "a-c-b", false},
                                         {"https://*", "https://a/b/c?d", true}})
    EXPECT_EQ(glob_match(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(PathGlob, StarsWithinAndAcrossComponents) {
  struct Case {
    std::string pattern, path;
    bool matches;
  };
  for (const Case& c : std::vector<Case>{{"/h/**", "/h/a/b/c", true},
                                         {"/h/**", "/h", false},
                                         {"/h/*", "/h/a", true},
                                         {"/h/*", "/h/a/b", false},
                                         {"/h/*.qel", "/h/x.qel", true},
                                         {"/h/*.qel", "/h/d/x.qel", false},
                                         {"/h/\\*", "/h/*", true},
                                         {"/h/\\*", "/h/a", false}})
    EXPECT_EQ(path_glob_match(c.pattern, c.path), c.matches) << c.pattern << " ~ " << c.path;
}

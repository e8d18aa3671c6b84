/*
 * Checks valid_utf8 against a table of byte strings, from plain text to truncated and overlong
 * sequences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/process_arguments.hpp"

using namespace qel;

TEST(ProcessArguments, InvalidUtf8BecomesTheReplacementCharacter) {
  struct Case {
    std::string in, out;
  };
  // Bytes that form no valid sequence are replaced one by one, not as a group: the three surrogate
  // bytes give three U+FFFD, the lone lead byte c3 gives one.
  for (const Case& c : std::vector<Case>{{"plain", "plain"},
                                         {"\xc3\xa4", "\xc3\xa4"},
                                         {"a\xff" "b", "a\xef\xbf\xbd" "b"},
                                         {"\xc3", "\xef\xbf\xbd"},
                                         {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
                                         {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
                                         {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"}})  // overlong
    EXPECT_EQ(valid_utf8(c.in), c.out);
}

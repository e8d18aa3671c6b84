// The update feed's address placeholders.
#include <gtest/gtest.h>

#include "platform/facilities/updater/placeholders.hpp"

namespace {

using namespace qel::updater;

// The fields are the values for target, arch and bundle_type, in that order.
const Target kWindows{"windows", "x86_64", "msi"};
const Target kUnknownKind{"linux", "x86_64", std::nullopt};

// "%7B%7B" and "%7D%7D" are the percent-encoded double braces. Every occurrence is replaced, and
// an address without placeholders comes back unchanged. Names must match exactly: upper case or
// spaces inside the braces leave the text as it is.
TEST(Placeholders, AreReplacedInPlainAndPercentEncodedForm) {
  struct Case {
    const char* address;
    const char* expected;
  } cases[] = {
      {"https://h/public/releases/latest.json", "https://h/public/releases/latest.json"},
      {"https://h/{{target}}/{{arch}}/{{current_version}}?k={{bundle_type}}", "https://h/windows/x86_64/0.5.3?k=msi"},
      {"https://h/%7B%7Btarget%7D%7D-%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D/%7B%7Bbundle_type%7D%7D",
       "https://h/windows-x86_64/0.5.3/msi"},
      {"https://h/{{target}}/{{target}}", "https://h/windows/windows"},
      {"https://h/{{TARGET}}/{{ target }}", "https://h/{{TARGET}}/{{ target }}"},
  };
  for (const Case& c : cases) EXPECT_EQ(substitute_placeholders(c.address, "0.5.3", kWindows), c.expected);
  // With no bundle type in the target, the placeholder becomes the word "unknown" and not an empty
  // path segment.
  EXPECT_EQ(substitute_placeholders("https://h/{{bundle_type}}", "1.0.0", kUnknownKind), "https://h/unknown");
}

}  // namespace

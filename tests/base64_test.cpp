// Base64 as the updater reads signatures and keys.
#include <gtest/gtest.h>

#include "platform/facilities/updater/base64.hpp"

namespace {

using namespace qel::updater;

TEST(Base64, DecodesTheStandardAlphabetWithPaddingAndNamesWhatIsWrong) {
  // Errors give the character's ASCII code and its offset: "-" is 45, so the URL variant of the
  // alphabet is refused. In "Zh==" the h stands for 33, binary 100001. One byte needs just its top
  // two bits, so the other four must be zero, and here they are 0001.
  struct Case {
    const char* text;
    // The loop branches on this field, so the empty input needs "" here: it decodes to nothing and
    // is no error.
    const char* decoded;  // null: an error
    const char* error;
  } cases[] = {
      {"", "", nullptr},
      {"Zg==", "f", nullptr},
      {"Zm8=", "fo", nullptr},
      {"Zm9v", "foo", nullptr},
      {"Pz8/Pj4+", "?\?\?>>>", nullptr},
      {"Zg", nullptr, "Invalid padding"},
      {"Zm8", nullptr, "Invalid padding"},
      {"Zg=", nullptr, "Invalid padding"},
      {"Zm9v====", nullptr, "Invalid padding"},
      {"Z", nullptr, "Invalid input length."},
      {"Zm9!", nullptr, "Invalid symbol 33, offset 3."},
      {"Zm-v", nullptr, "Invalid symbol 45, offset 2."},
      {"Zg==Zg==", nullptr, "Invalid symbol 61, offset 2."},
      {"Zh==", nullptr, "Invalid last symbol 104, offset 1."},
  };
  for (const Case& c : cases) {
    auto bytes = decode_base64(c.text);
    if (c.decoded) {
      ASSERT_TRUE(bytes) << c.text << ": " << bytes.error();
      EXPECT_EQ(std::string(bytes.value().begin(), bytes.value().end()), c.decoded);
    } else {
      ASSERT_FALSE(bytes) << c.text;
      EXPECT_EQ(bytes.error(), c.error) << c.text;
    }
  }
}

}  // namespace

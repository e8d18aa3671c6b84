/*
 * Checks that running_executable finds the test binary itself, by its file name qel_tests.
 */
#include <gtest/gtest.h>

#include "platform/core/running_executable.hpp"

using namespace qel;

TEST(RunningExecutable, IsTheFileOfThisTestProgram) {
  auto path = running_executable();
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(path.take().filename(), "qel_tests");
}

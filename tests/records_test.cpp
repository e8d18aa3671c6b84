#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "src/lib/records.hpp"

using namespace qel;

TEST(Records, OneOperationPerLockFromManyThreads) {
  PendingFiles files;
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 500; ++i) files.put("w" + std::to_string(w) + "-" + std::to_string(i), std::to_string(i));
    });
  size_t taken = 0;
  while (taken < 2000) {
    for (int w = 0; w < 4; ++w)
      for (int i = 0; i < 500; ++i)
        if (files.take("w" + std::to_string(w) + "-" + std::to_string(i))) ++taken;
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(taken, 2000u);
  LastFocused focused;
  EXPECT_EQ(focused.get(), "main");
}

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "src/shell/records.hpp"

using namespace qel;

TEST(Records, OneOperationPerLockFromManyThreads) {
  PendingFiles files;
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 500; ++i) files.put("w" + std::to_string(w) + "-" + std::to_string(i), std::to_string(i));
    });
  // A lost entry leaves the count short when the deadline ends the sweeps; one taken twice
  // leaves it over, once the last sweep after the writers has taken what was left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto sweep = [&files] {
    size_t taken = 0;
    for (int w = 0; w < 4; ++w)
      for (int i = 0; i < 500; ++i)
        if (files.take("w" + std::to_string(w) + "-" + std::to_string(i))) ++taken;
    return taken;
  };
  size_t taken = 0;
  while (taken < 2000 && std::chrono::steady_clock::now() < deadline) taken += sweep();
  for (auto& t : writers) t.join();
  taken += sweep();
  EXPECT_EQ(taken, 2000u);
  LastFocused focused;
  EXPECT_EQ(focused.get(), "main");
}

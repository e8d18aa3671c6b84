/*
 * Checks that a window number becomes a fixed-width hexadecimal label, and that a shared counter
 * hands such labels out in order without repeats, even when four threads draw at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "src/commands/window_label.hpp"

using namespace qel;

TEST(DocumentWindowLabel, IsWindowWAndSixteenLowerCaseHexDigits) {
  const std::pair<std::uint64_t, const char*> table[] = {
      {0, "window-w0000000000000000"},
      {1, "window-w0000000000000001"},
      {255, "window-w00000000000000ff"},
      {0xABCDEF, "window-w0000000000abcdef"},
      {std::numeric_limits<std::uint64_t>::max(), "window-wffffffffffffffff"},
  };
  for (const auto& [n, label] : table) {
    EXPECT_EQ(document_window_label(n), label);
    EXPECT_EQ(document_window_label(n).size(), 24u);
  }
}

TEST(WindowLabelCounter, CountsFromZeroAndNeverRepeatsUnderConcurrency) {
  WindowLabelCounter counter;
  EXPECT_EQ(counter.take_label(), "window-w0000000000000000");
  EXPECT_EQ(counter.take_label(), "window-w0000000000000001");

  std::vector<std::vector<std::string>> taken(4);
  std::vector<std::thread> threads;
  for (auto& mine : taken)
    threads.emplace_back([&] {
      // Each thread appends to its own vector, which needs no lock, so the counter is the only
      // object they all change.
      for (int i = 0; i < 500; ++i) mine.push_back(counter.take_label());
    });
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& mine : taken) all.insert(mine.begin(), mine.end());
  EXPECT_EQ(all.size(), 2000u);
  // Two labels drawn first and 4 × 500 in the threads use up 0 to 2001, so a skipped number would
  // show here.
  EXPECT_EQ(counter.take_label(), document_window_label(2002));
}


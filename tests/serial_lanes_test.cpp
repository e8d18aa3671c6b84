/*
 * Checks that tasks given to one named lane run one after another while another lane goes on. A
 * promise holds the first slow task, so the order of the results follows from the lanes and not
 * from timing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/serial_lanes.hpp"

using namespace qel;

TEST(SerialLanes, OneLaneKeepsItsOrderWhileASlowTaskHoldsUpNoOtherLane) {
  SerialLanes lanes(2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mutex;
  std::vector<std::string> done;
  auto record = [&](std::string what) {
    std::lock_guard lock(mutex);
    done.push_back(std::move(what));
  };
  // This task occupies its lane until the release, so "slow 2" can be recorded just after it.
  lanes.spawn("slow", [&] {
    released.wait();
    record("slow 1");
  });
  lanes.spawn("slow", [&] { record("slow 2"); });
  std::promise<void> other_done;
  for (int i = 1; i <= 3; ++i) lanes.spawn("other", [&, i] { record("other " + std::to_string(i)); });
  // Queued last in its lane, this task also tells that the three records before it are in.
  lanes.spawn("other", [&] { other_done.set_value(); });
  ASSERT_EQ(other_done.get_future().wait_for(std::chrono::seconds(2)), std::future_status::ready)
      << "the other lane waited for the slow one";
  release.set_value();
  // Polls for at most 200 × 10 ms, about two seconds, taking the lock for each look because the
  // tasks write the list from other threads.
  for (int i = 0; i < 200; ++i) {
    {
      std::lock_guard lock(mutex);
      if (done.size() == 5) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(done, (std::vector<std::string>{"other 1", "other 2", "other 3", "slow 1", "slow 2"}));
}

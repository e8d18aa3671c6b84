/*
 * Checks MainQueue, which keeps posted tasks until run_all and calls a wake function to ask for
 * that run. The tests call run_all themselves in place of a main loop, and count the wakes to see
 * how many runs were asked for.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/main_queue.hpp"

using namespace qel;

namespace {

struct Queue {
  int wakes = 0;
  // The wake count doubles as the id of the requested run: the first is 1, and close returns it
  // while that run is outstanding, or 0 when there is none.
  MainQueue queue{[this]() -> std::uintptr_t { return ++wakes; }};
};

}  // namespace

TEST(MainQueue, RunsTasksInTheOrderPostedAndAsksForOneRunUntilItHappens) {
  Queue q;
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) q.queue.post([&, i] { ran.push_back(i); });
  EXPECT_EQ(q.wakes, 1);
  q.queue.run_all();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  q.queue.post([&] { ran.push_back(3); });
  EXPECT_EQ(q.wakes, 2);
  q.queue.run_all();
  EXPECT_EQ(ran.back(), 3);
}

TEST(MainQueue, ATaskPostedWhileTheQueueRunsWaitsForTheNextRun) {
  Queue q;
  std::vector<int> ran;
  q.queue.post([&] {
    ran.push_back(1);
    q.queue.post([&] { ran.push_back(2); });
  });
  q.queue.run_all();
  EXPECT_EQ(ran, std::vector<int>{1});
  // The task posted during the run is left for later, so a second run has to be asked for.
  EXPECT_EQ(q.wakes, 2);
  q.queue.run_all();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(MainQueue, ClosingDropsWaitingAndLaterTasksAndGivesTheRunToCancel) {
  Queue q;
  auto waiting = std::make_shared<std::promise<void>>();
  std::future<void> released = waiting->get_future();
  bool ran = false;
  q.queue.post([waiting, &ran] { ran = true; });
  // The queued task is now the promise's only owner, so the future becomes ready only when the
  // queue destroys the task.
  waiting.reset();
  EXPECT_EQ(q.queue.close(), 1u);
  EXPECT_EQ(released.wait_for(std::chrono::seconds(0)), std::future_status::ready);  // broken promise
  q.queue.post([&] { ran = true; });
  q.queue.run_all();
  EXPECT_FALSE(ran);
  EXPECT_EQ(q.wakes, 1);
  EXPECT_EQ(q.queue.close(), 0u);
}

TEST(MainQueue, TasksFromManyThreadsAllRun) {
  Queue q;
  std::atomic<int> count{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) q.queue.post([&] { ++count; });
    });
  // All 4 times 250 posts are in before the single run.
  for (auto& thread : threads) thread.join();
  q.queue.run_all();
  EXPECT_EQ(count, 1000);
}

/*
 * Checks that each job of the runner has its own thread and its own stop signal, and that ending
 * the runner stops and awaits its jobs. Jobs report through promises and atomics, and the waits on
 * them carry time limits where a broken runner would otherwise hang the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/core/transfer_runner.hpp"

using namespace qel;
using namespace std::chrono_literals;

namespace {

// Waits, as a transfer does, until its token says stop; false if that took longer than `limit`.
bool wait_for_stop(const std::stop_token& stop, std::chrono::milliseconds limit = 5000ms) {
  // Nothing notifies the condition variable and its predicate stays false, so just a stop or the
  // limit ends the wait. The wait then returns false in both cases, and stop_requested tells them
  // apart.
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  return woken.wait_for(lock, stop, limit, [] { return false; }) || stop.stop_requested();
}

}  // namespace

// The jobs' own waits last up to 2 s but the test allows 1 s for each result. On one shared thread
// the first job would still be waiting when its check runs out, so the test fails without hanging.
TEST(TransferRunner, JobsRunSideBySideEachOnAThreadOfItsOwn) {
  TransferRunner runner;
  // Each job waits for the other to have started: on one shared thread neither would end.
  std::promise<void> first_started, second_started;
  std::promise<void> first_done, second_done;
  runner.spawn([&](std::stop_token) {
    first_started.set_value();
    second_started.get_future().wait_for(2s);
    first_done.set_value();
  });
  runner.spawn([&](std::stop_token) {
    second_started.set_value();
    first_started.get_future().wait_for(2s);
    second_done.set_value();
  });
  EXPECT_EQ(first_done.get_future().wait_for(1s), std::future_status::ready);
  EXPECT_EQ(second_done.get_future().wait_for(1s), std::future_status::ready);
}

// The test goes on once the three jobs have started, then destroys the runner. Left alone the jobs
// would wait 5 s, so finishing within 500 ms shows that they were signalled. The count is read
// right after the reset: it is 3 only if the destructor waited for the jobs.
TEST(TransferRunner, StoppingSignalsEveryJobAndWaitsForThemToEnd) {
  std::atomic<int> stopped{0}, started{0};
  auto runner = std::make_unique<TransferRunner>();
  for (int i = 0; i < 3; ++i)
    runner->spawn([&](std::stop_token stop) {
      ++started;
      if (wait_for_stop(stop)) ++stopped;
    });
  while (started < 3) std::this_thread::yield();
  const auto begin = std::chrono::steady_clock::now();
  runner.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
  EXPECT_EQ(stopped, 3) << "every job heard the stop before the runner was gone";
}

// Spawning returns the job's stop source. Stopping the first job makes its wait return true, while
// the second waits out its full 300 ms and returns false.
TEST(TransferRunner, AJobsOwnSourceStopsThatJobAlone) {
  TransferRunner runner;
  std::promise<bool> cancelled, other;
  std::stop_source first = runner.spawn([&](std::stop_token stop) { cancelled.set_value(wait_for_stop(stop)); });
  runner.spawn([&](std::stop_token stop) { other.set_value(wait_for_stop(stop, 300ms)); });
  first.request_stop();
  auto cancelled_result = cancelled.get_future();
  ASSERT_EQ(cancelled_result.wait_for(1s), std::future_status::ready);
  EXPECT_TRUE(cancelled_result.get());
  EXPECT_FALSE(other.get_future().get()) << "the other job ran on untouched";
}

// The exception must stay inside its job: the runner still takes and runs a later one. Once
// stopped, the runner refuses jobs, and the caller can tell from the returned source, which is
// already stopped. Stopping a second time must do no harm.
TEST(TransferRunner, AfterStoppingNoJobRunsAndAThrowingJobEndsAlone) {
  TransferRunner runner;
  std::promise<void> thrown;
  runner.spawn([&](std::stop_token) {
    thrown.set_value();
    throw std::runtime_error("a failing job");
  });
  thrown.get_future().wait();
  std::promise<void> later;
  runner.spawn([&](std::stop_token) { later.set_value(); });
  EXPECT_EQ(later.get_future().wait_for(1s), std::future_status::ready);

  runner.stop();
  std::atomic<bool> ran{false};
  std::stop_source refused = runner.spawn([&](std::stop_token) { ran = true; });
  EXPECT_TRUE(refused.stop_requested());
  runner.stop();
  EXPECT_FALSE(ran);
}

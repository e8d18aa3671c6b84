#pragma once
// Work for the main thread: tasks posted from any thread run there in the order posted.
// The runtime only arranges the run: `wake` asks its loop for one later run_all().

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace qel {

class MainQueue {
 public:
  // Called under the queue's lock, at most once per run: arranges a run_all() on the main
  // thread and gives a handle that cancels it (0: none).
  using Wake = std::function<std::uintptr_t()>;

  explicit MainQueue(Wake wake) : wake_(std::move(wake)) {}

  // Queues the task; a closed queue drops it unrun (outside its lock).
  void post(std::function<void()> task);
  // Runs what was posted until now, in order (main thread).
  void run_all();
  // From now on tasks are dropped unrun, and so are those still waiting: a worker that
  // waits on one (through a promise the task owns) is released. Gives the handle of a run
  // that was arranged but has not happened (0: none), for the runtime to cancel.
  std::uintptr_t close();

 private:
  Wake wake_;
  std::mutex mutex_;  // guards the three below
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
  std::uintptr_t pending_run_ = 0;
};

}  // namespace qel

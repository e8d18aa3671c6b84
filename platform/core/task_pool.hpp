#pragma once
// The async runtime: a few worker threads that run tasks in the order they were spawned.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qel {

class TaskPool {
 public:
  explicit TaskPool(unsigned workers);
  // Waits for the tasks that run; those not yet started are dropped unrun.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Queues a task; the caller keeps no handle. An exception that leaves a task ends that
  // task alone.
  void spawn(std::function<void()> task);

  // Drops the tasks not yet started and takes no more; those that run go on.
  void stop();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace qel

/*
 * Worker threads share one locked queue: spawn adds at the back, work takes from the front and
 * runs the task unlocked.
 */
#include "platform/core/task_pool.hpp"

namespace qel {

TaskPool::TaskPool(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  stop();
  for (std::thread& worker : workers_) worker.join();
}

void TaskPool::stop() {
  // Declared outside the locked block, so the dropped tasks are destroyed after the unlock and
  // their destructors may call spawn without a deadlock.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
}

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Awake with an empty queue means the pool is stopping.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // The task's own reply handle, dropped with it, answers its caller.
    }
  }
}

}  // namespace qel

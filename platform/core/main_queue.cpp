/*
 * Keeps at most one run arranged: later posts join the run already pending.
 */
#include "platform/core/main_queue.hpp"

#include <utility>

namespace qel {

void MainQueue::post(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  if (closed_) {
    lock.unlock();
    return;  // the task is dropped here, outside the lock
  }
  tasks_.push_back(std::move(task));
  if (!pending_run_) pending_run_ = wake_();
}

void MainQueue::run_all() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    // Cleared before the tasks run, so a task that posts another arranges a new run.
    pending_run_ = 0;
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

std::uintptr_t MainQueue::close() {
  // Declared before the lock, so the dropped tasks are destroyed after it is released.
  std::deque<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  closed_ = true;
  dropped.swap(tasks_);
  return std::exchange(pending_run_, 0);
}

}  // namespace qel

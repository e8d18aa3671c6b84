#pragma once
// Tasks in lanes: those of one lane run one after another in the order they came, those of
// different lanes side by side, on worker threads of their own.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/task_pool.hpp"

namespace qel {

class SerialLanes {
 public:
  explicit SerialLanes(unsigned workers) : pool_(workers) {}

  // Queues `task` behind the lane's earlier tasks. Callable from any thread.
  void spawn(const std::string& lane, std::function<void()> task);

 private:
  void drain(const std::string& lane);

  std::mutex mutex_;
  std::map<std::string, std::deque<std::function<void()>>> waiting_;  // lanes with a runner
  TaskPool pool_;  // last: its workers end before the lanes go
};

}  // namespace qel

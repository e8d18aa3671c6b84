#include "platform/core/serial_lanes.hpp"

namespace qel {

void SerialLanes::spawn(const std::string& lane, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    auto [it, first] = waiting_.try_emplace(lane);
    it->second.push_back(std::move(task));
    if (!first) return;  // the lane's runner takes it
  }
  pool_.spawn([this, lane] { drain(lane); });
}

void SerialLanes::drain(const std::string& lane) {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      auto it = waiting_.find(lane);
      if (it->second.empty()) {
        waiting_.erase(it);
        return;
      }
      task = std::move(it->second.front());
      it->second.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task's own reply handle, dropped with it, answers its caller.
    }
  }
}

}  // namespace qel

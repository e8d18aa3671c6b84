#pragma once
// Records kept for the life of the application, one per type, looked up by type from any
// thread. Each record guards its own value; this registry only hands them out.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace qel {

class ManagedState {
 public:
  // Creates the record of type T from `args`. When one of that type exists already it is
  // kept and the new value is dropped; the answer is then false.
  template <typename T, typename... Args>
  bool manage(Args&&... args) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = records_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::forward<Args>(args)...);
    return inserted;
  }

  // The record of type T, or null when none was created. Records are never removed, so the
  // pointer stays valid as long as the application.
  template <typename T>
  T* find() const {
    std::lock_guard lock(mutex_);
    auto it = records_.find(std::type_index(typeid(T)));
    return it == records_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> records_;
};

}  // namespace qel

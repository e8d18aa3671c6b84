#pragma once
// The downloaded, verified update waiting for the install command. Managed record.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/facilities/updater/updater.hpp"

namespace qel {

class PendingUpdate {
 public:
  struct Update {
    updater::UpdateRecord record;
    std::vector<std::uint8_t> package;  // verified against the configured key
  };

  // Replaces whatever was pending.
  void store(Update update) {
    std::optional<Update> replaced(std::move(update));
    {
      std::lock_guard lock(mutex_);
      update_.swap(replaced);
    }
  }

  // Runs `vet` on the pending update and drops the update when it fails; none when nothing
  // is pending.
  std::optional<Status> check(const std::function<Status(const Update&)>& vet) {
    std::optional<Update> dropped;
    std::optional<Status> outcome;
    {
      std::lock_guard lock(mutex_);
      if (!update_) return std::nullopt;
      outcome = vet(*update_);
      if (!*outcome) dropped.swap(update_);
    }
    return outcome;
  }

  // Leaves nothing pending.
  std::optional<Update> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(update_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<Update> update_;
};

}  // namespace qel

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

  // Whether the update pending is the release of `record`: its version, package and signature.
  bool holds(const updater::UpdateRecord& record) {
    std::lock_guard lock(mutex_);
    return update_ && update_->record.version == record.version && update_->record.download_url == record.download_url &&
           update_->record.signature == record.signature;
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

  // A copy of the pending update's record and its package's size; none when nothing is pending.
  std::optional<std::pair<updater::UpdateRecord, std::size_t>> describe() {
    std::lock_guard lock(mutex_);
    if (!update_) return std::nullopt;
    return std::pair{update_->record, update_->package.size()};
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

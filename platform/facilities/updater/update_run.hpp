#pragma once
// One update check at a time. Whoever asks for a check while one runs (a pick of Check for
// Updates…, the check at start) joins it and hears its outcome, so that one feed request and
// one download serve them all. Managed record.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/result.hpp"

namespace qel {

class UpdateRun {
 public:
  using Outcome = Result<std::optional<std::string>>;
  // `stopped`: the check was cut off as the application ends.
  using Done = std::function<void(const Outcome&, bool stopped)>;

  // True when no check runs: the caller is to run one and end it with finish() or abandon().
  // Otherwise `done` waits for the outcome of the check that runs.
  bool join(Done done) {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(done));
    return !std::exchange(running_, true);
  }

  // The check ended: everyone who joined it hears the outcome, outside the lock.
  void finish(const Outcome& outcome, bool stopped = false) {
    for (Done& done : take()) done(outcome, stopped);
  }

  // The check never ran or was cut off: those who joined it hear nothing.
  void abandon() { take(); }

 private:
  std::vector<Done> take() {
    std::lock_guard lock(mutex_);
    running_ = false;
    return std::exchange(waiting_, {});
  }

  std::mutex mutex_;
  bool running_ = false;
  std::vector<Done> waiting_;
};

}  // namespace qel

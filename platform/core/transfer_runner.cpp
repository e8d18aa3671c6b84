#include "platform/core/transfer_runner.hpp"

namespace qel {

TransferRunner::~TransferRunner() { stop(); }

std::stop_source TransferRunner::spawn(std::function<void(std::stop_token)> job) {
  join_finished();
  std::lock_guard lock(mutex_);
  if (stopping_) {
    std::stop_source refused;
    refused.request_stop();
    return refused;
  }
  auto entry = running_.insert(running_.end(), Job{});
  std::stop_source source = entry->stop;
  auto body = [this, entry, job = std::move(job), token = source.get_token()]() mutable {
    {
      // What the job holds (a call's reply, say) goes before the runner may be gone.
      auto owned = std::move(job);
      try {
        owned(token);
      } catch (...) {
      }
    }
    finish(entry);
  };
  // finish() takes the lock that is held here, so it finds the thread stored.
  try {
    entry->thread = std::thread(std::move(body));
  } catch (...) {
    running_.erase(entry);
    throw;
  }
  return source;
}

void TransferRunner::finish(std::list<Job>::iterator job) {
  std::lock_guard lock(mutex_);
  finished_.push_back(std::move(job->thread));
  running_.erase(job);
  ended_.notify_all();
}

void TransferRunner::join_finished() {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    ended.swap(finished_);
  }
  for (std::thread& thread : ended) thread.join();
}

void TransferRunner::stop() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  for (Job& job : running_) job.stop.request_stop();
  ended_.wait(lock, [this] { return running_.empty(); });
  std::vector<std::thread> ended;
  ended.swap(finished_);
  lock.unlock();
  for (std::thread& thread : ended) thread.join();
}

}  // namespace qel

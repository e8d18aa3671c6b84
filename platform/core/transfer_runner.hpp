#pragma once
// Long transfers (downloads that last as long as a server takes) run here, each on a thread of
// its own, so that they never hold the workers that file reads and writes and window commands
// need. Every job gets a stop token: the job's own source can cancel it alone (a dialog's
// Cancel), and stopping the runner, as the process ends, cancels them all and waits for them.
// A job checks its token wherever it waits; the HTTP client aborts its transfer at once.

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace qel {

class TransferRunner {
 public:
  TransferRunner() = default;
  // Stops every job and waits for them to end.
  ~TransferRunner();
  TransferRunner(const TransferRunner&) = delete;
  TransferRunner& operator=(const TransferRunner&) = delete;

  // Starts the job on a thread of its own. The returned source stops this job alone; it may be
  // dropped. Once the runner has stopped, the job does not run and the source is stopped.
  // An exception that leaves a job ends that job alone.
  std::stop_source spawn(std::function<void(std::stop_token)> job);

  // Signals every job to stop, takes no more, and waits until the jobs have ended. Not to be
  // called from a job.
  void stop();

 private:
  struct Job {
    std::stop_source stop;
    std::thread thread;
  };
  void finish(std::list<Job>::iterator job);
  void join_finished();

  std::mutex mutex_;
  bool stopping_ = false;
  std::condition_variable ended_;
  std::list<Job> running_;
  std::vector<std::thread> finished_;  // ended threads, joined at the next spawn or stop
};

}  // namespace qel

/*
 * Runs a callable on a new pthread with the asked stack size and blocks until it ends. The two
 * threads share a ThreadJob that the caller owns: the new one writes the outcome, and the caller
 * reads it after the join.
 */
#include "platform/core/startup_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace qel {
namespace {

struct ThreadJob {
  std::string name;
  std::function<void()> body;
  // Starts as failed, so the catch branches need only print.
  ThreadOutcome outcome = ThreadOutcome::failed;
};

void* thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  // Linux limits thread names to 15 bytes.
  pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
  // An exception must not leave a thread's start function, as that would terminate the process.
  try {
    job->body();
    job->outcome = ThreadOutcome::finished;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "thread '%s' failed\n", job->name.c_str());
  }
  return nullptr;
}

}  // namespace

Result<ThreadOutcome> run_on_thread(std::string_view name, std::size_t stack_bytes,
                                    std::function<void()> body) {
  auto job = std::make_unique<ThreadJob>(ThreadJob{std::string(name), std::move(body)});
  // Frees the attributes on every way out, the early error returns included.
  struct Attributes {
    pthread_attr_t attr;
    Attributes() { pthread_attr_init(&attr); }
    ~Attributes() { pthread_attr_destroy(&attr); }
  } attributes;
  pthread_attr_t& attr = attributes.attr;
  // The pthread calls return their error code and do not set errno.
  if (int err = pthread_attr_setstacksize(&attr, stack_bytes); err != 0) return Error{std::strerror(err)};
  pthread_t thread;
  if (int err = pthread_create(&thread, &attr, &thread_main, job.get()); err != 0)
    return Error{std::strerror(err)};
  // The thread uses `job` through a plain pointer, so it must have ended before this function
  // returns and frees it.
  pthread_join(thread, nullptr);
  return job->outcome;
}

}  // namespace qel

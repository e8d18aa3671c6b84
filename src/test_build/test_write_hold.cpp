/*
 * Wraps the file-system facility's text write so that a write onto a held path waits on a worker
 * until it is released. One WriteHold, managed by the app from the facility's initialization on,
 * is shared by the wrapped write and the two commands that set and clear it.
 */
#include "src/test_build/test_write_hold.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/asset_serving.hpp"
#include "platform/core/command_args.hpp"

namespace qel {
namespace {

class WriteHold {
 public:
  // One path is held at a time; a second hold replaces the first.
  void hold(std::string path) {
    std::lock_guard lock(mutex_);
    held_ = std::move(path);
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_.reset();
    }
    released_.notify_all();
  }
  bool holds(const std::string& path) {
    std::lock_guard lock(mutex_);
    // An empty optional equals no string, so with nothing held every write goes straight through.
    return held_ == path;
  }
  // False when the application ends first.
  bool wait_while_held(const std::string& path, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // The wait returns the predicate's value, so a stop while the path is still held gives false.
    return released_.wait(lock, stop, [&] { return held_ != path; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any released_;
  std::optional<std::string> held_;
};

std::optional<std::string> write_path(const CommandCall& call) {
  auto header = call.headers.find("path");
  if (header == call.headers.end()) return std::nullopt;
  return percent_decode(header->second);
}

}  // namespace

void hold_fs_writes(Facility& fs) {
  // The former function is copied into the lambda before the assignment replaces it, and may be
  // empty.
  fs.initialize = [initialize = fs.initialize](App& app) {
    app.manage<WriteHold>();
    return initialize ? initialize(app) : ok_status();
  };
  auto& write = fs.commands["write_text_file"];
  write = [original = write](App& app, CommandCall& call) {
    WriteHold* hold = app.state<WriteHold>();
    auto path = write_path(call);
    if (!hold || !path || !hold->holds(*path)) return original(app, call);
    // The call moves to the heap because the worker needs it after this function has returned.
    auto owned = std::make_shared<CommandCall>(std::move(call));
    app.transfers().spawn([&app, hold, owned, original, path = *path](std::stop_token stop) {
      if (hold->wait_while_held(path, stop)) original(app, *owned);
    });
  };
}

bool dispatch_write_hold_command(App& app, CommandCall& call) {
  if (call.command != "test_hold_writes" && call.command != "test_release_writes") return false;
  WriteHold* hold = app.state<WriteHold>();
  if (!hold) return call.reply.error(state_not_managed(call.command)), true;
  if (call.command == "test_release_writes") {
    hold->release();
    return call.reply.json(nullptr), true;
  }
  auto path = text_arg(call, "path");
  if (!path) return call.reply.error(path.error()), true;
  hold->hold(path.take());
  call.reply.json(nullptr);
  return true;
}

}  // namespace qel

#include "platform/core/runtime.hpp"

namespace qel {
namespace {

constexpr std::chrono::milliseconds kDeferredCloseDelay{250};

}  // namespace

Status Runtime::request_close(const std::string& label) {
  if (!has_window(label)) return Error{"no window \"" + label + "\""};
  if (open_dialogs_.count(label)) {
    deferred_closes_.insert(label);
    return ok_status();
  }
  return request_close_impl(label);
}

void Runtime::show_dialog(DialogRequest request, std::function<void(DialogAnswer)> done) {
  if (!has_window(request.window)) return show_dialog_impl(std::move(request), std::move(done));
  const std::string label = request.window;
  ++open_dialogs_[label];
  show_dialog_impl(std::move(request), [this, label, done = std::move(done)](DialogAnswer answer) {
    done(std::move(answer));
    dialog_ended(label);
  });
}

void Runtime::dialog_ended(const std::string& label) {
  auto open = open_dialogs_.find(label);
  if (open == open_dialogs_.end() || --open->second > 0) return;
  open_dialogs_.erase(open);
  if (!deferred_closes_.count(label)) return;
  // A dialog shown meanwhile keeps the request again.
  run_after(kDeferredCloseDelay, [this, label] {
    if (deferred_closes_.erase(label)) request_close(label);
  });
}

void Runtime::forget_window(const std::string& label) {
  open_dialogs_.erase(label);
  deferred_closes_.erase(label);
}

}  // namespace qel

#include "platform/core/unanswered_close.hpp"

namespace qel {
namespace {

// Runs `body` on the watch if it still exists.
template <typename Body>
auto while_alive(const std::shared_ptr<UnansweredCloses*>& self, Body body) {
  return [weak = std::weak_ptr<UnansweredCloses*>(self), body = std::move(body)](auto&&... args) {
    if (auto alive = weak.lock()) body(**alive, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

DialogRequest not_responding_question(const std::string& label, const std::string& title) {
  DialogRequest question;
  question.kind = DialogRequest::Kind::ask;
  question.window = label;
  question.title = "Not Responding";
  question.message = "\"" + title +
                     "\" is not responding.\n\nClose it anyway? Its unsaved changes cannot be saved while it does not "
                     "respond.";
  question.level = DialogRequest::Level::warning;
  question.buttons = {"Close Anyway", "Wait"};
  return question;
}

UnansweredCloses::UnansweredCloses(Runtime& runtime, std::chrono::milliseconds grace,
                                   std::chrono::milliseconds probe_time)
    : runtime_(runtime), grace_(grace), probe_time_(probe_time) {}

void UnansweredCloses::requested(const std::string& label) {
  if (watches_.count(label) || !runtime_.has_window(label)) return;  // the first request is still unanswered
  const std::uint64_t id = next_id_++;
  watches_.emplace(label, Watch{id, Stage::grace});
  runtime_.run_after(grace_, while_alive(self_, [label, id](UnansweredCloses& w) { w.grace_over(label, id); }));
}

UnansweredCloses::Watch* UnansweredCloses::current(const std::string& label, std::uint64_t id, Stage stage) {
  auto it = watches_.find(label);
  if (it == watches_.end() || it->second.id != id || it->second.stage != stage) return nullptr;
  return &it->second;
}

// A page is known not to respond only after input sent to it goes unanswered; a script that
// does not come back serves as that input here.
void UnansweredCloses::grace_over(const std::string& label, std::uint64_t id) {
  Watch* watch = current(label, id, Stage::grace);
  if (!watch) return;
  watch->stage = Stage::probe;
  runtime_.run_after(probe_time_, while_alive(self_, [label, id](UnansweredCloses& w) {
                       if (w.current(label, id, Stage::probe)) w.ask(label);
                     }));
  runtime_.probe_page(label, while_alive(self_, [label, id](UnansweredCloses& w, bool responds) {
                        w.probed(label, id, responds);
                      }));
}

void UnansweredCloses::probed(const std::string& label, std::uint64_t id, bool responds) {
  if (!current(label, id, Stage::probe)) return;
  // A page that runs scripts has the request and deals with it itself.
  if (responds) return stop(label);
  ask(label);
}

void UnansweredCloses::ask(const std::string& label) {
  watches_.at(label).stage = Stage::asked;
  if (!runtime_.has_window(label)) return;
  runtime_.show_dialog(not_responding_question(label, runtime_.window_title(label)),
                       while_alive(self_, [label](UnansweredCloses& w, DialogAnswer answer) {
                         w.stop(label);
                         if (answer.button == 0) w.runtime_.destroy_window(label);
                       }));
}

}  // namespace qel

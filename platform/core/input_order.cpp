#include "platform/core/input_order.hpp"

namespace qel {

InputOrder::InputOrder(std::function<bool()> send_mark) : send_mark_(std::move(send_mark)) {}

bool InputOrder::arrive(Input input, Deliver deliver) {
  if (held_.empty()) {
    if (input == Input::key) return keys_ahead_ = true;
    if (input == Input::hover || !waits_for_page()) return true;
  }
  held_.push_back(Held{input, 0, std::move(deliver)});
  pump();
  return false;
}

bool InputOrder::command(Deliver act) {
  if (acting_ || (held_.empty() && !waits_for_page())) {
    act();
    return true;
  }
  const std::uint64_t id = ++commands_;
  held_.push_back(Held{Input::press, id, std::move(act)});
  const std::weak_ptr<char> alive = alive_;
  pump();
  if (alive.expired()) return true;
  for (const Held& held : held_)
    if (held.command == id) return false;
  return true;
}

void InputOrder::taken(Mark taken) {
  taken_ = taken;
  pump();
}

void InputOrder::restart() {
  sent_ = taken_ = 0;
  keys_ahead_ = false;
  pump();
}

// Keys go on at once; anything else first waits until the page has taken every key before it.
void InputOrder::pump() {
  if (pumping_) return;  // an action let input in: the pump below goes on with it
  pumping_ = true;
  const std::weak_ptr<char> alive = alive_;
  while (!held_.empty()) {
    if (held_.front().input != Input::key) {
      if (keys_ahead_ && send_mark_()) ++sent_;
      keys_ahead_ = false;
      if (taken_ < sent_) break;
    }
    Held next = std::move(held_.front());
    held_.pop_front();
    if (next.input == Input::key) keys_ahead_ = true;
    acting_ = next.command != 0;
    next.deliver();
    if (alive.expired()) return;
    acting_ = false;
  }
  pumping_ = false;
}

}  // namespace qel

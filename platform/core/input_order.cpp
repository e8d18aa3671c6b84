#include "platform/core/input_order.hpp"

#include <algorithm>

namespace qel {

InputOrder::InputOrder(std::function<bool()> send_mark) : send_mark_(std::move(send_mark)) {}

bool InputOrder::arrive(Input input, Deliver deliver) {
  if (held_.empty()) {
    if (input == Input::key && !waits_for_buttons()) return keys_ahead_ = true;
    if (input == Input::hover || (input != Input::key && !waits_for_page())) {
      if (input == Input::button) ++buttons_;
      return true;
    }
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

void InputOrder::taken(Taken taken) {
  taken_ = taken;
  buttons_ = std::max(buttons_, taken.buttons);  // the page heard one more than was counted here
  pump();
}

void InputOrder::buttons_forgone() {
  buttons_ = std::min(buttons_, taken_.buttons);
  pump();
}

void InputOrder::restart() {
  sent_ = buttons_ = 0;
  taken_ = Taken{};
  keys_ahead_ = false;
  pump();
}

// A key waits until the page has taken every button before it; anything else until the page has
// taken every key before it.
bool InputOrder::waits(const Held& held) {
  if (held.input == Input::key) return waits_for_buttons();
  if (keys_ahead_ && send_mark_()) ++sent_;
  keys_ahead_ = false;
  return taken_.marks < sent_;
}

void InputOrder::pump() {
  if (pumping_) return;  // an action let input in: the pump below goes on with it
  pumping_ = true;
  const std::weak_ptr<char> alive = alive_;
  while (!held_.empty() && !waits(held_.front())) {
    Held next = std::move(held_.front());
    held_.pop_front();
    if (next.input == Input::key) keys_ahead_ = true;
    if (next.input == Input::button) ++buttons_;
    acting_ = next.command != 0;
    next.deliver();
    if (alive.expired()) return;
    acting_ = false;
  }
  pumping_ = false;
}

}  // namespace qel

/*
 * Holds actions in a queue of rising marks and hands them back once due; it runs none itself.
 * Every release is the same walk from the front, differing in how far it goes and whether it
 * passes actions that wait for the keys.
 */
#include "platform/core/keys_ahead.hpp"

#include <variant>

namespace qel {

KeysAhead::Mark KeysAhead::hold(std::function<void()> action, Wait wait) {
  held_.push_back(Held{++sent_, wait, std::move(action)});
  return sent_;
}

std::vector<std::function<void()>> KeysAhead::take_while(Mark up_to, bool past_waiting) {
  std::vector<std::function<void()>> actions;
  for (; !held_.empty() && held_.front().mark <= up_to; held_.pop_front()) {
    // Stops instead of skipping, to keep the order: with marks 1 bounded, 2 for_the_keys and 3
    // bounded, wait_over(3) gives only the first.
    if (!past_waiting && held_.front().wait == Wait::for_the_keys) break;
    actions.push_back(std::move(held_.front().action));
  }
  return actions;
}

std::vector<std::function<void()>> KeysAhead::due(Mark taken) { return take_while(taken, true); }

std::vector<std::function<void()>> KeysAhead::wait_over(Mark mark) { return take_while(mark, false); }

std::vector<std::function<void()>> KeysAhead::page_stuck() { return take_while(sent_, true); }

std::vector<std::function<void()>> KeysAhead::restart() {
  // Must come before the reset, since page_stuck releases up to sent_.
  auto actions = page_stuck();
  sent_ = 0;
  return actions;
}

KeysAhead::Wait shortcut_wait(const MenuBar& bar, std::string_view id) {
  for (const Submenu& submenu : bar.submenus)
    for (const MenuEntry& entry : submenu.entries)
      if (const auto* item = std::get_if<OwnItem>(&entry); item && item->id == id)
        return item->ends_typed_work ? KeysAhead::Wait::for_the_keys : KeysAhead::Wait::bounded;
  return KeysAhead::Wait::bounded;
}

KeysAhead::Wait shortcut_wait(PredefinedKind kind) {
  return kind == PredefinedKind::quit ? KeysAhead::Wait::for_the_keys : KeysAhead::Wait::bounded;
}

}  // namespace qel

#include "platform/core/keys_ahead.hpp"

namespace qel {

KeysAhead::Mark KeysAhead::hold(std::function<void()> action) {
  held_.emplace_back(++sent_, std::move(action));
  return sent_;
}

std::vector<std::function<void()>> KeysAhead::due(Mark taken) {
  std::vector<std::function<void()>> actions;
  for (; !held_.empty() && held_.front().first <= taken; held_.pop_front())
    actions.push_back(std::move(held_.front().second));
  return actions;
}

std::vector<std::function<void()>> KeysAhead::restart() {
  auto actions = due(sent_);
  sent_ = 0;
  return actions;
}

}  // namespace qel

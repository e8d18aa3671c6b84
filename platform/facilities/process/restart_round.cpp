/*
 * Follows a round of window closes; a non-empty start_ means one is pending.
 */
#include "platform/facilities/process/restart_round.hpp"

#include <utility>

namespace qel {

void RestartRound::begin(const std::vector<std::string>& windows, Start start) {
  start_ = std::move(start);
  awaiting_ = {windows.begin(), windows.end()};
  asked_ = awaiting_;
}

void RestartRound::on_event(const RunEvent& event) {
  if (!pending()) return;
  switch (event.kind) {
    case RunEvent::Kind::close_requested:
      // The first request per window answers the round; a second, from a window still open,
      // cancels it.
      if (awaiting_.erase(event.label)) return;
      if (asked_.count(event.label)) start_ = nullptr;
      return;
    case RunEvent::Kind::destroyed:
      awaiting_.erase(event.label);
      asked_.erase(event.label);
      return;
    case RunEvent::Kind::exit:
      // Emptied before the call, so another exit event starts nothing.
      std::exchange(start_, nullptr)();
      return;
    default:
      return;
  }
}

}  // namespace qel

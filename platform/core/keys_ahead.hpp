#pragma once
// A menu shortcut acts after the keys typed before it. The shell sees a shortcut's key as it
// arrives, while the keys before it may still wait for a busy page; so the shortcut's action is
// held, a mark is sent to the page behind those keys, and the action runs once the page reports
// that mark taken, or once the wait has lasted long enough.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace qel {

// How long a held shortcut waits for the page before it acts anyway.
inline constexpr std::chrono::milliseconds kKeysAheadWait{500};

class KeysAhead {
 public:
  using Mark = std::uint64_t;

  // Holds `action` behind the keys sent so far; its mark is the page's count of marks once
  // the page has taken them.
  Mark hold(std::function<void()> action);
  // The page has taken `taken` marks, or the wait for the mark `taken` is over: the actions
  // held up to it are due, in the order they were held. A mark that came back late has none.
  // The caller runs them (an action may close the window that holds this).
  std::vector<std::function<void()>> due(Mark taken);
  // A new page counts its marks from none: whatever was held is due now.
  std::vector<std::function<void()>> restart();

 private:
  std::deque<std::pair<Mark, std::function<void()>>> held_;
  Mark sent_ = 0;
};

}  // namespace qel

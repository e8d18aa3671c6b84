#pragma once
// A menu shortcut acts after the keys typed before it. The shell sees a shortcut's key as it
// arrives, while the keys before it may still wait for a busy page; so the shortcut's action is
// held, a mark is sent to the page behind those keys, and the action runs once the page reports
// that mark taken. A shortcut that would end or replace what the user typed waits for its mark
// for as long as the page lives and responds; any other one acts once the wait has lasted long
// enough.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/menu.hpp"

namespace qel {

// How long a held shortcut that leaves the typed work in place waits for the page before it acts
// anyway.
inline constexpr std::chrono::milliseconds kKeysAheadWait{500};

class KeysAhead {
 public:
  using Mark = std::uint64_t;
  // Whether a held action may act before the page took the keys typed before it.
  enum class Wait { bounded, for_the_keys };

  // Holds `action` behind the keys sent so far; its mark is the page's count of marks once
  // the page has taken them.
  Mark hold(std::function<void()> action, Wait wait = Wait::bounded);
  // The page has taken `taken` marks: the actions held up to it are due, in the order they were
  // held. A mark that came back late has none. The caller runs them (an action may close the
  // window that holds this).
  std::vector<std::function<void()>> due(Mark taken);
  // The wait of the mark `mark` is over: the actions held up to it are due, in their order, up to
  // the first that waits for the keys, which keeps the ones after it waiting behind it.
  std::vector<std::function<void()>> wait_over(Mark mark);
  // The page no longer takes keys (it stopped responding): whatever was held is due now.
  std::vector<std::function<void()>> page_stuck();
  // A new page counts its marks from none: whatever was held is due now.
  std::vector<std::function<void()>> restart();

 private:
  struct Held {
    Mark mark;
    Wait wait;
    std::function<void()> action;
  };
  std::vector<std::function<void()>> take_while(Mark up_to, bool past_waiting);

  std::deque<Held> held_;
  Mark sent_ = 0;
};

// How long the shortcut of the item `id` of `bar` waits for the keys typed before it: for the keys
// when the item ends or replaces the typed work; an id that `bar` does not hold, bounded.
KeysAhead::Wait shortcut_wait(const MenuBar& bar, std::string_view id);
// Quit ends every window's work: it waits for the keys; any other predefined item is bounded.
KeysAhead::Wait shortcut_wait(PredefinedKind kind);

}  // namespace qel

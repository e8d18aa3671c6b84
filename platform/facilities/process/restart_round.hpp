#pragma once
// A restart as Quit goes: every window is asked to close, each page asking about its
// unsaved changes, and the program starts anew once the last window has gone. A window
// that outlives its close request kept its changes; when it is asked to close again
// (its close button, Quit), the restart is called off and the program just ends.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"

namespace qel {

class RestartRound {
 public:
  using Start = std::function<void()>;

  // The windows now open are about to be asked to close; `start` runs when the loop ends.
  void begin(const std::vector<std::string>& windows, Start start);
  // Follows the windows' close requests and ends; main thread.
  void on_event(const RunEvent& event);
  bool pending() const { return static_cast<bool>(start_); }

 private:
  Start start_;
  std::set<std::string> awaiting_;  // asked by the round, the request not seen yet
  std::set<std::string> asked_;
};

}  // namespace qel

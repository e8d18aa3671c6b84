#pragma once
// What the application needs of a windowing runtime. The GTK runtime implements it;
// tests use a fake one.

#include <functional>
#include <string>

#include "platform/core/app_config.hpp"
#include "platform/core/result.hpp"

namespace qel {

struct RunEvent {
  enum class Kind { ready, focused, close_requested, destroyed, exit };
  Kind kind;
  std::string label;  // the window concerned, empty for application-wide events
};

class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual Status create_window(const WindowConfig& window) = 0;
  // Runs the event loop until the last window has gone, reporting run events.
  virtual void run_loop(std::function<void(const RunEvent&)> on_event) = 0;
};

}  // namespace qel

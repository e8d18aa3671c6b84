#pragma once
// Watches the close requests that windows hold for their pages. A page that has not answered
// one within a few seconds, and that is known not to respond or does not run a trivial script
// within a second, cannot ask about its changes; the watch then asks the user natively whether
// to close its window anyway. Nothing else waits on such a page.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/core/dialog_request.hpp"
#include "platform/core/runtime.hpp"

namespace qel {

// How long a page may take to answer its window's close request, and then to run a trivial
// script, before the user is asked whether to close its window anyway.
inline constexpr std::chrono::milliseconds kCloseAnswerGrace{3000};
inline constexpr std::chrono::milliseconds kProbeAnswerTime{1000};

// The question about a window whose page does not respond; "Close Anyway" is its first button.
// The page cannot save what it holds, so the question says so; Escape keeps the window.
DialogRequest not_responding_question(const std::string& label, const std::string& title);

class UnansweredCloses {
 public:
  explicit UnansweredCloses(Runtime& runtime, std::chrono::milliseconds grace = kCloseAnswerGrace,
                            std::chrono::milliseconds probe_time = kProbeAnswerTime);

  // A close request of the window was held for its page.
  void requested(const std::string& label);
  // The page made a call: it is alive and deals with the request itself.
  void answered(const std::string& label) { stop(label); }
  // The window went, or the user answered the question.
  void stop(const std::string& label) { watches_.erase(label); }

 private:
  enum class Stage { grace, probe, asked };
  struct Watch {
    std::uint64_t id;
    Stage stage;
  };

  // The watch of the window, while it is the one numbered `id` and at `stage`.
  Watch* current(const std::string& label, std::uint64_t id, Stage stage);
  void grace_over(const std::string& label, std::uint64_t id);
  void probed(const std::string& label, std::uint64_t id, bool responds);
  void ask(const std::string& label);

  Runtime& runtime_;
  const std::chrono::milliseconds grace_;
  const std::chrono::milliseconds probe_time_;
  std::map<std::string, Watch> watches_;
  std::uint64_t next_id_ = 1;
  // Timers and probes may come back after the watch has gone.
  std::shared_ptr<UnansweredCloses*> self_ = std::make_shared<UnansweredCloses*>(this);
};

}  // namespace qel

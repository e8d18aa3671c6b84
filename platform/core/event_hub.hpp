#pragma once
// The pages' event listeners and which of them an emitted event reaches. Safe to use from
// any thread: an event is routed when it is sent, to the listeners registered then.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// The event a page listens to for its window's close requests; while one such listener
// of the window's own page exists, the window's close requests are held for the page.
inline constexpr std::string_view kCloseRequestedEvent = "window:close-requested";

enum class ListenTarget {
  own_window,  // events sent to this window, and those sent to all windows
  any,         // every event of the name, whichever window it was sent to
};

// Event names: letters, digits and "-", "/", ":", "_".
bool event_name_valid(std::string_view name);

struct ListenerRef {
  std::uint64_t id;       // the listener's id, as listen returned it
  std::uint64_t handler;  // the page's handler number
};

// The listeners of one window's page that an event reaches.
struct Delivery {
  std::string window;
  std::vector<ListenerRef> listeners;
};

class EventHub {
 public:
  std::uint64_t listen(const std::string& window, std::string event, ListenTarget target,
                       std::uint64_t handler);
  // False when the window has no such listener.
  bool unlisten(const std::string& window, std::string_view event, std::uint64_t id);
  // Drops every listener of the window's page (it closed, reloaded or crashed).
  void forget_window(const std::string& window);

  // The listeners reached now by an event sent to one window, or to all when `to` is empty.
  std::vector<Delivery> route(std::string_view event, const std::optional<std::string>& to) const;

  bool holds_close(const std::string& window) const;

 private:
  struct Listener {
    std::uint64_t id;
    std::string window;
    std::string event;
    ListenTarget target;
    std::uint64_t handler;
  };
  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace qel

/*
 * Keeps one list of listeners behind a mutex and works out which windows and handlers an emitted
 * event goes to. listen hands out the id that unlisten later needs, together with the same window
 * and event name. route sends nothing itself: it returns copies, so the caller delivers them after
 * the lock is released.
 */
#include "platform/core/event_hub.hpp"

#include <algorithm>

namespace qel {

bool event_name_valid(std::string_view name) {
  // all_of is true for an empty range, so the empty name is refused first.
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::uint64_t EventHub::listen(const std::string& window, std::string event, ListenTarget target,
                               std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  // Ids count up from 1 and are not reused, so a removed listener's id cannot hit a newer one.
  std::uint64_t id = next_id_++;
  listeners_.push_back(Listener{id, window, std::move(event), target, handler});
  return id;
}

bool EventHub::unlisten(const std::string& window, std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    // The id alone is not enough: a listener is removed only for its own window and event.
    return l.id == id && l.window == window && l.event == event;
  });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

void EventHub::forget_window(const std::string& window) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.window == window; });
}

std::vector<Delivery> EventHub::route(std::string_view event, const std::optional<std::string>& to) const {
  std::lock_guard lock(mutex_);
  std::vector<Delivery> deliveries;
  for (const Listener& l : listeners_) {
    if (l.event != event) continue;
    // Sent to "a", an own_window listener in "b" is passed over and an any listener in "b" is
    // reached; with no `to`, both are.
    bool reached = l.target == ListenTarget::any || !to || l.window == *to;
    if (!reached) continue;
    auto d = std::find_if(deliveries.begin(), deliveries.end(), [&](const Delivery& x) { return x.window == l.window; });
    if (d == deliveries.end()) d = deliveries.insert(deliveries.end(), Delivery{l.window, {}});
    d->listeners.push_back(ListenerRef{l.id, l.handler});
  }
  return deliveries;
}

bool EventHub::holds_close(const std::string& window) const {
  std::lock_guard lock(mutex_);
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    // A listener with target any hears close requests too, but does not hold them.
    return l.window == window && l.target == ListenTarget::own_window && l.event == kCloseRequestedEvent;
  });
}

}  // namespace qel

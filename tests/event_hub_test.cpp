/*
 * Checks which listeners an event reaches and which of them can hold a window's close. Listeners
 * are registered for a window and an event name, with a target that decides whether they hear only
 * events sent to their own window or events sent to any. The routing result is flattened to
 * "window:handler" texts, so a wrong listener, a wrong window or a wrong order shows in one
 * comparison.
 */
#include <gtest/gtest.h>

#include "platform/core/event_hub.hpp"

using namespace qel;

namespace {

// "window:handler" for every listener reached, in order of registration.
std::vector<std::string> reached(const EventHub& hub, std::string_view event, std::optional<std::string> to) {
  std::vector<std::string> out;
  for (const Delivery& d : hub.route(event, to))
    for (const ListenerRef& l : d.listeners) out.push_back(d.window + ":" + std::to_string(l.handler));
  return out;
}

}  // namespace

TEST(EventHub, AnEventToOneWindowReachesItsOwnListenersAndEveryAnyListener) {
  EventHub hub;
  hub.listen("main", "t:e", ListenTarget::own_window, 1);
  hub.listen("main", "t:e", ListenTarget::any, 2);
  hub.listen("other", "t:e", ListenTarget::own_window, 3);
  hub.listen("other", "t:e", ListenTarget::any, 4);
  hub.listen("other", "t:f", ListenTarget::any, 5);

  using V = std::vector<std::string>;
  // Handler 1 is left out because it hears only events sent to main. Handler 2, also in main, is
  // reached through its any target.
  EXPECT_EQ(reached(hub, "t:e", "other"), (V{"main:2", "other:3", "other:4"}));
  EXPECT_EQ(reached(hub, "t:e", "main"), (V{"main:1", "main:2", "other:4"}));
  // A window with no listeners still lets the any listeners hear the event.
  EXPECT_EQ(reached(hub, "t:e", "gone"), (V{"main:2", "other:4"}));
  // With no target window the event reaches both kinds of listener in every window.
  EXPECT_EQ(reached(hub, "t:e", std::nullopt), (V{"main:1", "main:2", "other:3", "other:4"}));
  EXPECT_EQ(reached(hub, "t:F", std::nullopt), V{});
}

TEST(EventHub, UnlistenAndForgetRemoveOnlyTheirOwn) {
  EventHub hub;
  auto a = hub.listen("main", "t:e", ListenTarget::any, 1);
  auto b = hub.listen("other", "t:e", ListenTarget::any, 2);
  EXPECT_NE(a, b);
  // Removal needs the window, the event name and the id to match together.
  EXPECT_FALSE(hub.unlisten("other", "t:e", a));  // not the other window's to remove
  EXPECT_FALSE(hub.unlisten("main", "t:x", a));
  EXPECT_TRUE(hub.unlisten("main", "t:e", a));
  EXPECT_EQ(reached(hub, "t:e", std::nullopt), std::vector<std::string>{"other:2"});
  hub.forget_window("other");
  EXPECT_TRUE(hub.route("t:e", std::nullopt).empty());
}

TEST(EventHub, OnlyTheWindowsOwnCloseListenerHoldsItsClose) {
  EventHub hub;
  // An any listener hears close requests but does not hold a close, not even that of its own
  // window.
  hub.listen("other", std::string(kCloseRequestedEvent), ListenTarget::any, 1);
  EXPECT_FALSE(hub.holds_close("main"));
  EXPECT_FALSE(hub.holds_close("other"));
  auto id = hub.listen("main", std::string(kCloseRequestedEvent), ListenTarget::own_window, 2);
  EXPECT_TRUE(hub.holds_close("main"));
  EXPECT_FALSE(hub.holds_close("other"));
  hub.unlisten("main", kCloseRequestedEvent, id);
  EXPECT_FALSE(hub.holds_close("main"));
}

TEST(EventHub, EventNames) {
  for (std::string name : {"menu:file-new", "update:ready", "a/b_c-1"}) EXPECT_TRUE(event_name_valid(name)) << name;
  for (std::string name : {"", "a b", "x\");alert(1);(\"", "ä"}) EXPECT_FALSE(event_name_valid(name)) << name;
}

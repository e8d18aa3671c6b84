/*
 * Checks KeysAhead, which holds the actions of shortcuts behind numbered marks, and shortcut_wait,
 * which picks the kind of wait for a menu item. Holding an action yields its mark; a taken mark,
 * an ended wait, a stuck page or a new page yields the list of actions now due, which the caller
 * has to run. The tests run these lists themselves, and the actions write their names to a list
 * shared by the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/keys_ahead.hpp"

using namespace qel;

namespace {

// Lives at namespace scope and outlasts a test, so a test that uses it has to clear it first.
std::vector<std::string> done;

void run(std::vector<std::function<void()>> actions) {
  for (auto& action : actions) action();
}

// The name is copied into the action, which runs after the caller's string is gone.
std::function<void()> does(std::string what) {
  return [what] { done.push_back(what); };
}

using Done = std::vector<std::string>;

}  // namespace

TEST(KeysAhead, HeldShortcutsAreDueInTheirOrderOnlyOnceThePageHasTakenTheirMarks) {
  done.clear();
  KeysAhead keys;
  const auto save = keys.hold(does("save"));
  const auto close = keys.hold(does("close"));
  // Marks count from 1, so 0 reports that none has been taken and releases nothing.
  EXPECT_TRUE(keys.due(0).empty());
  run(keys.due(save));
  EXPECT_EQ(done, Done{"save"});
  EXPECT_TRUE(keys.due(save).empty());  // reported twice
  run(keys.due(close));
  EXPECT_EQ(done, (Done{"save", "close"}));
}

TEST(KeysAhead, AWaitThatEndsMakesDueWhatCameBeforeAndALateMarkHasNothing) {
  done.clear();
  KeysAhead keys;
  keys.hold(does("save"));
  const auto close = keys.hold(does("close"));
  // Mark 2 covers mark 1 as well, so save comes out ahead of close and the later report of mark 1
  // finds nothing.
  run(keys.due(close));  // the close's wait is over first
  EXPECT_EQ(done, (Done{"save", "close"}));
  EXPECT_TRUE(keys.due(1).empty());
}

TEST(KeysAhead, ANewPageMakesDueWhatWasHeldAndCountsItsMarksAfresh) {
  done.clear();
  KeysAhead keys;
  keys.hold(does("save"));
  keys.hold(does("zoom"));
  run(keys.restart());
  EXPECT_EQ(done, (Done{"save", "zoom"}));
  // Without the restart this third hold would not get mark 1 again.
  EXPECT_EQ(keys.hold(does("close")), 1u);
  run(keys.due(1));
  EXPECT_EQ(done.back(), "close");
}

namespace {

// What the page or the clock does: the page took `mark` marks, the wait of `mark` is over, the
// page stopped responding.
struct Event {
  enum Kind { taken, wait_over, stuck } kind;
  KeysAhead::Mark mark = 0;
};

struct WaitCase {
  const char* name;
  // Held in this order on a fresh KeysAhead, so the entries get marks 1, 2, 3, which is how the
  // events refer to them.
  std::vector<std::pair<std::string, KeysAhead::Wait>> held;
  std::vector<Event> events;
  Done done;  // after the events, in order
};

}  // namespace

TEST(KeysAhead, AShortcutThatEndsTheTypedWorkWaitsForItsMarkWhileThePageResponds) {
  using W = KeysAhead::Wait;
  // With close at mark 1 and undo at mark 2, the end of undo's wait releases nothing, because
  // close is ahead and its wait does not end by time. Taking mark 2 covers both, giving close,
  // then undo. With save ahead of close, the end of wait 1 releases save alone.
  const std::vector<WaitCase> cases{
      {"a close's wait never ends by itself", {{"close", W::for_the_keys}}, {{Event::wait_over, 1}}, {}},
      {"a close goes once its mark is taken", {{"close", W::for_the_keys}}, {{Event::wait_over, 1}, {Event::taken, 1}}, {"close"}},
      {"a close goes once the page stops responding", {{"close", W::for_the_keys}}, {{Event::stuck}}, {"close"}},
      {"a save before a close still goes after its wait",
       {{"save", W::bounded}, {"close", W::for_the_keys}},
       {{Event::wait_over, 1}},
       {"save"}},
      {"an undo after a close waits behind it",
       {{"close", W::for_the_keys}, {"undo", W::bounded}},
       {{Event::wait_over, 2}},
       {}},
      {"an undo after a close goes with it once its mark is taken",
       {{"close", W::for_the_keys}, {"undo", W::bounded}},
       {{Event::wait_over, 2}, {Event::taken, 2}},
       {"close", "undo"}},
      {"a stuck page lets everything held go, in order",
       {{"save", W::bounded}, {"close", W::for_the_keys}, {"undo", W::bounded}},
       {{Event::stuck}, {Event::taken, 3}},
       {"save", "close", "undo"}},
      {"marks taken after a stuck page has nothing left",
       {{"open", W::for_the_keys}},
       {{Event::stuck}, {Event::taken, 1}, {Event::wait_over, 1}},
       {"open"}},
  };
  for (const WaitCase& c : cases) {
    done.clear();
    KeysAhead keys;
    for (const auto& [what, wait] : c.held) keys.hold(does(what), wait);
    for (const Event& event : c.events) {
      if (event.kind == Event::taken) run(keys.due(event.mark));
      if (event.kind == Event::wait_over) run(keys.wait_over(event.mark));
      if (event.kind == Event::stuck) run(keys.page_stuck());
    }
    // Compared once after the last event, so a row checks the total and its order, not which event
    // released what.
    EXPECT_EQ(done, c.done) << c.name;
  }
}

TEST(KeysAhead, AnItemWaitsForTheKeysOnlyWhenItEndsTheTypedWork) {
  OwnItem close{"close", "Close", true, "CmdOrCtrl+W"};
  close.ends_typed_work = true;
  const MenuBar bar{{Submenu{"File", true, {OwnItem{"save", "Save", true, "CmdOrCtrl+S", "menu:save"}, close}}}};
  EXPECT_EQ(shortcut_wait(bar, "close"), KeysAhead::Wait::for_the_keys);
  EXPECT_EQ(shortcut_wait(bar, "save"), KeysAhead::Wait::bounded);
  // An id that is not in the menu bar gets the bounded wait.
  EXPECT_EQ(shortcut_wait(bar, "unknown"), KeysAhead::Wait::bounded);
  EXPECT_EQ(shortcut_wait(PredefinedKind::quit), KeysAhead::Wait::for_the_keys);
  for (PredefinedKind kind : {PredefinedKind::undo, PredefinedKind::copy, PredefinedKind::hide})
    EXPECT_EQ(shortcut_wait(kind), KeysAhead::Wait::bounded);
}

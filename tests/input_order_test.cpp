/*
 * Drives InputOrder with short scripts of keys, pointer input, commands and reported counts, and
 * compares what comes out with the expected line. A press, button or command that follows keys
 * waits for a mark to be taken, keys wait for earlier buttons to be taken, and input behind
 * something held queues up after it. Page stands in for the window's page and records deliveries,
 * actions and marks in one sequence. Tables cover the named cases, and a seeded random run checks
 * that the output keeps the order in which things were given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/input_order.hpp"

using namespace qel;

namespace {

using Input = InputOrder::Input;

// A window's page as the order sees it: what reaches it (or acts), in order; "|" is a mark.
struct Page {
  std::vector<std::string> seen;
  // The answer given to the order when it asks for a mark; with false, nothing is held for that
  // mark.
  bool takes_marks = true;
  // Running totals, not increments: a "t" or "u" step changes one field and reports both, so "t:1
  // u:2" ends with one mark and two buttons taken.
  InputOrder::Taken reported;
  // The callback captures this, so a Page must stay where it was built; a copied or moved order
  // would go on writing to the old object.
  InputOrder order{[this] {
    if (takes_marks) seen.push_back("|");
    return takes_marks;
  }};

  // Each step: "k:a" a key, "b:x" a button, "p:x" a press, "h:x" a hover, "c:x" a command,
  // "t:N" N marks taken, "u:N" N buttons taken, "g" the buttons not taken yet forgone, "r" a new
  // page.
  void run(const std::string& steps) {
    std::istringstream in(steps);
    for (std::string step; in >> step;) {
      // "g" and "r" are one character long, and substr(2) would throw on them.
      const std::string what = step.size() > 2 ? step.substr(2) : "";
      // The text is captured by value because a held action can run many steps later, when this
      // iteration's string is gone.
      auto reaches = [this, what] { seen.push_back(what); };
      switch (step[0]) {
        case 'k': arrive(Input::key, what); break;
        case 'b': arrive(Input::button, what); break;
        case 'p': arrive(Input::press, what); break;
        case 'h': arrive(Input::hover, what); break;
        case 'c': order.command(reaches); break;
        case 't': reported.marks = std::stoull(what); order.taken(reported); break;
        case 'u': reported.buttons = std::stoull(what); order.taken(reported); break;
        case 'g': order.buttons_forgone(); break;
        // The totals are zeroed along with the order, so the next "t" or "u" step reports counts
        // of the new page only.
        case 'r': reported = {}; order.restart(); break;
      }
    }
  }
  void arrive(Input input, const std::string& what) {
    // True means the input may go on now and the caller delivers it; false means the order has
    // kept the action and runs it later. Using exactly one of the two paths keeps an input from
    // being seen twice.
    if (order.arrive(input, [this, what] { seen.push_back(what); })) seen.push_back(what);
  }
  std::string text() const {
    std::string all;
    for (const std::string& s : seen) all += (all.empty() ? "" : " ") + s;
    return all;
  }
};

struct Case {
  const char* name;
  const char* steps;
  const char* seen;
};

}  // namespace

TEST(InputOrder, KeysPointerInputAndCommandsReachThePageInTheOrderGiven) {
  // Traced for "k:a p:down k:b p:up t:1": a goes on, down asks for mark 1 and waits, b and up
  // queue behind it. Taking mark 1 releases down and b, but up now follows a key, so it asks for
  // mark 2 and stays held: "a | down b |".
  const Case cases[] = {
      {"keys go on at once", "k:a k:b", "a b"},
      {"a press with no keys before it goes on at once", "p:down p:up", "down up"},
      {"a press after keys waits for their mark", "k:a p:down", "a |"},
      {"... and goes once the page has taken it", "k:a p:down t:1", "a | down"},
      {"keys after a held press wait behind it", "k:a p:down k:b p:up t:1", "a | down b |"},
      {"a press after those keys waits for their own mark", "k:a p:down k:b p:up t:1 t:2", "a | down b | up"},
      {"a hover goes on at once, even after keys", "k:a h:move", "a move"},
      {"a hover behind a held press keeps its place", "k:a p:down h:move k:b t:1", "a | down move b"},
      {"a command with nothing ahead acts at once", "c:save", "save"},
      {"a command after keys acts once they have reached the page", "k:a c:save", "a |"},
      {"... and keys typed after it wait for it", "k:a c:save k:b t:1", "a | save b"},
      {"a command after a press acts after it", "k:a p:down c:save t:1", "a | down save"},
      {"two commands keep their order", "k:a c:save k:b c:close t:1 t:2", "a | save b | close"},
      {"no wait ends by itself: a page that never takes its mark keeps all", "k:a c:close k:b p:down", "a |"},
      {"a mark reported twice changes nothing", "k:a c:save t:1 t:1 c:zoom", "a | save zoom"},
      {"a late count lets nothing go early", "k:a c:save k:b c:close t:1 t:0", "a | save b |"},
      {"a new page lets what waited go, in order", "k:a c:close p:down r", "a | close down"},
      {"... and counts its marks from none", "k:a c:close k:b p:down r t:1", "a | close b | down"},
  };
  for (const Case& c : cases) {
    Page page;
    page.run(c.steps);
    EXPECT_EQ(page.text(), c.seen) << c.name;
  }
}

TEST(InputOrder, KeysDoNotOvertakeTheButtonsHandedToThePageBeforeThem) {
  // Traced for "b:down k:a b:up k:b u:1 t:1 u:2": down is button 1, so a waits for it. One button
  // taken releases a, then up asks for a mark; taking it lets up go on as button 2, and b waits
  // until two buttons are taken.
  const Case cases[] = {
      {"a button with nothing before it goes on at once", "b:down b:up", "down up"},
      {"keys after a button wait until the page has taken it", "b:down k:a", "down"},
      {"... and go on, in order, once it has", "b:down k:a k:b u:1", "down a b"},
      {"a double-click: keys wait for all four buttons", "b:down b:up b:down b:up k:a u:3", "down up down up"},
      {"... and go once the last is taken", "b:down b:up b:down b:up k:a u:3 u:4", "down up down up a"},
      {"keys before a button go on at once", "k:a b:down", "a |"},
      {"a button behind held keys is counted when it goes on", "b:down k:a b:up k:b u:1", "down a |"},
      {"... and the keys after it wait for it", "b:down k:a b:up k:b u:1 t:1 u:2", "down a | up b"},
      {"a press (drag, wheel) is not counted: keys after it go on", "p:wheel k:a", "wheel a"},
      {"a hover goes on while a button is on its way", "b:down h:move k:a", "down move"},
      {"a hover behind held keys keeps its place", "b:down k:a b:up h:move u:1 t:1", "down a | up move"},
      {"a command behind held keys waits for them", "b:down k:a c:save u:1", "down a |"},
      {"... and acts once they have reached the page", "b:down k:a c:save u:1 t:1", "down a | save"},
      {"a page ahead of the count counts on from there", "u:5 b:down k:a", "down"},
      {"... and lets the keys go once it has taken that button", "u:5 b:down k:a u:6", "down a"},
      {"a count that falls back holds the keys after it", "b:down b:up k:a u:2 u:1 k:b", "down up a"},
      {"a new page counts the buttons from none: what waited goes", "b:down k:a r", "down a"},
      {"... and keys after a button on the new page wait for it", "b:down k:a r b:up k:b t:1 u:1", "down a | up b"},
      {"a button the old page never took holds nothing on the new one", "b:down r k:a", "down a"},
      {"a button the page will not hear, once forgone, holds nothing back", "b:down u:1 b:up k:a g", "down up a"},
      {"... and the next button holds the keys after it again", "b:down b:up k:a g b:down k:b t:1 u:1", "down up a | down b"},
  };
  for (const Case& c : cases) {
    Page page;
    page.run(c.steps);
    EXPECT_EQ(page.text(), c.seen) << c.name;
  }
}

TEST(InputOrder, APageThatCannotTakeAMarkNowHoldsNothingBack) {
  Page page;
  page.takes_marks = false;
  // With no mark to wait for, down and save follow the keys directly instead of being held.
  page.run("k:a p:down k:b c:save");
  EXPECT_EQ(page.text(), "a down b save");
}

TEST(InputOrder, ACommandSaysWhetherItActedAndOneGivenWhileAnotherActsIsPartOfIt) {
  Page page;
  EXPECT_TRUE(page.order.command([&] { page.seen.push_back("zoom"); }));
  page.run("k:a");
  // Key a is ahead, so the command is held and answers false; its action runs later, inside the
  // "t:1" step. The close given from within it acts at once, before b, which was already waiting.
  EXPECT_FALSE(page.order.command([&] {
    page.seen.push_back("quit");
    EXPECT_TRUE(page.order.command([&] { page.seen.push_back("close"); }));
  }));
  page.run("k:b t:1");
  EXPECT_EQ(page.text(), "zoom a | quit close b");
}

TEST(InputOrder, AnActionThatEndsTheWindowEndsItsOrderWhatWasHeldAfterItGoesNowhere) {
  std::vector<std::string> seen;
  // Owned through a pointer so that the command below can destroy the order while the order is
  // still running it.
  auto order = std::make_unique<InputOrder>([] { return true; });
  // This key goes on at once; it is here so that the command after it has to wait for a mark.
  order->arrive(Input::key, [] {});
  order->command([&] {
    seen.push_back("close");
    order.reset();
  });
  order->arrive(Input::key, [&] { seen.push_back("late"); });
  // One mark and no buttons taken: this call runs the close, which deletes the very object the
  // call is on, so nothing of the order may be touched once that action returns.
  order->taken({1, 0});
  EXPECT_EQ(order, nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"close"});
}

// The page reports its count of marks: whatever it reports, nothing is seen twice or out of
// turn, and once the page has caught up everything has gone on.
TEST(InputOrder, SeededFuzzOfInputCommandsAndReportedCounts) {
  // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 random(20261217);
  for (int round = 0; round < 200; ++round) {
    Page page;
    std::vector<std::string> given;
    for (int step = 0; step < 40; ++step) {
      const std::string what = std::to_string(step);
      switch (random() % 8) {
        case 0: page.arrive(Input::key, what); given.push_back(what); break;
        case 1: page.arrive(Input::press, what); given.push_back(what); break;
        case 2: page.arrive(Input::hover, what); given.push_back(what); break;
        case 3: page.order.command([&page, what] { page.seen.push_back(what); }); given.push_back(what); break;
        // Random totals may jump ahead, repeat or fall back from one report to the next.
        case 4: page.order.taken({random() % 50, random() % 50}); break;
        case 5: if (random() % 8 == 0) page.order.restart(); else if (random() % 4 == 0) page.order.buttons_forgone(); break;
        case 6: page.arrive(Input::button, what); given.push_back(what); break;
        case 7: page.order.taken({random() % 50, 0}); break;
      }
    }
    // One report is not enough, since input it releases can ask for a further mark or count as a
    // further button. Fifty rising reports outnumber the 40 steps of a round, and they start far
    // above the earlier totals, which stay below 50.
    for (std::uint64_t more = 1000; more < 1050; ++more) page.order.taken({more, more});  // the page catches up
    std::vector<std::string> seen;
    // Marks are dropped before comparing, because given lists only input and commands.
    for (const std::string& s : page.seen)
      if (s != "|") seen.push_back(s);
    EXPECT_EQ(seen, given) << round;
    EXPECT_FALSE(page.order.holds()) << round;
  }
}

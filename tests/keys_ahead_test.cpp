#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/keys_ahead.hpp"

using namespace qel;

namespace {

std::vector<std::string> done;

void run(std::vector<std::function<void()>> actions) {
  for (auto& action : actions) action();
}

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
  EXPECT_EQ(keys.hold(does("close")), 1u);
  run(keys.due(1));
  EXPECT_EQ(done.back(), "close");
}

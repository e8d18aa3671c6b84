// One update check at a time: whoever asks while one runs hears its outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/facilities/updater/update_run.hpp"

using namespace qel;

namespace {

// The callback keeps a pointer to this object, so a Heard must stay in place until the run has
// finished. An outcome without a version is written as "none", which keeps it apart from an error.
struct Heard {
  std::vector<std::string> outcomes;
  UpdateRun::Done done(const std::string& who) {
    return [this, who](const UpdateRun::Outcome& outcome, bool stopped) {
      std::string text = !outcome ? "error " + outcome.error() : outcome.value() ? *outcome.value() : "none";
      outcomes.push_back(who + ": " + text + (stopped ? " (stopped)" : ""));
    };
  }
};

}  // namespace

// join returns true to the asker who must run the check and false to those who only wait. finish
// calls them in the order they joined and then forgets them, so "pick 3" is a first asker again.
TEST(UpdateRun, TheFirstAskerRunsTheCheckAndEveryoneWhoJoinsHearsItsOutcomeOnce) {
  UpdateRun run;
  Heard heard;
  EXPECT_TRUE(run.join(heard.done("start-up")));
  EXPECT_FALSE(run.join(heard.done("pick 1")));
  EXPECT_FALSE(run.join(heard.done("pick 2")));
  EXPECT_TRUE(heard.outcomes.empty());
  run.finish(std::optional<std::string>("0.6.0"));
  EXPECT_EQ(heard.outcomes, (std::vector<std::string>{"start-up: 0.6.0", "pick 1: 0.6.0", "pick 2: 0.6.0"}));

  // The next ask runs a check of its own.
  heard.outcomes.clear();
  EXPECT_TRUE(run.join(heard.done("pick 3")));
  run.finish(Error{"request timed out"}, true);
  EXPECT_EQ(heard.outcomes, std::vector<std::string>{"pick 3: error request timed out (stopped)"});
}

// abandon drops the waiting callbacks without calling them: neither "pick 1" nor "pick 2" appears
// in the final list.
TEST(UpdateRun, ACheckThatNeverRanIsAbandonedAndTheNextAskRunsOne) {
  UpdateRun run;
  Heard heard;
  EXPECT_TRUE(run.join(heard.done("pick 1")));
  EXPECT_FALSE(run.join(heard.done("pick 2")));
  run.abandon();
  EXPECT_TRUE(heard.outcomes.empty());
  EXPECT_TRUE(run.join(heard.done("pick 3")));
  run.finish(std::optional<std::string>{});
  EXPECT_EQ(heard.outcomes, std::vector<std::string>{"pick 3: none"});
}

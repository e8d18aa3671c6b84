/*
 * Checks the decision, made without any real window, which parts of a saved state may be applied
 * on the given screens. Position and size are judged separately, so a plan can move a window
 * without resizing it or the reverse.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/facilities/window-state/window_state_restore.hpp"

using namespace qel;

TEST(WindowStateRestore, RestoresOnlyWhatFitsTheWorkAreaWithTitleBarAndMenuOnScreen) {
  // Work areas: a primary screen with a 30 px panel on top, and a second one to its right.
  const std::vector<ScreenArea> screens{{0, 30, 1600, 970}, {1600, 0, 1280, 1024}};
  // The first work area ends at y = 30 + 970 = 1000, so a height of 970 fits and 971 does not. The
  // second ends at x = 1600 + 1280 = 2880, so a window at x = 2850 shows only 30 px and is not
  // moved. A width of 1500 would fit the first screen but is refused at x = 1700, on the second.
  struct Case {
    const char* what;
    WindowState saved;
    bool move, resize;
  } cases[] = {
      {"normal", {.x = 100, .y = 120, .width = 900, .height = 600}, true, true},
      {"exactly the work area", {.x = 0, .y = 30, .width = 1600, .height = 970}, true, true},
      {"on the second screen", {.x = 2000, .y = 100, .width = 800, .height = 500}, true, true},
      {"oversize", {.x = 0, .y = 30, .width = 60000, .height = 60000}, true, false},
      {"one pixel too high", {.x = 0, .y = 30, .width = 1600, .height = 971}, true, false},
      {"too big for the second screen", {.x = 1700, .y = 0, .width = 1500, .height = 900}, true, false},
      {"off screen", {.x = 5000, .y = 4000, .width = 800, .height = 500}, false, true},
      {"oversize and off screen", {.x = -70000, .y = 0, .width = 40000, .height = 900}, false, false},
      {"only a strip on the right edge", {.x = 2850, .y = 100, .width = 800, .height = 500}, false, true},
      {"menu off the left edge", {.x = -700, .y = 100, .width = 800, .height = 500}, false, true},
      {"title bar under the panel", {.x = 100, .y = 10, .width = 800, .height = 500}, false, true},
      {"title bar above every screen", {.x = 100, .y = -30, .width = 800, .height = 500}, false, true},
      {"only the title bar's top on screen", {.x = 100, .y = 960, .width = 800, .height = 500}, false, true},
      {"right part off screen, menu on it", {.x = 1200, .y = 100, .width = 800, .height = 500}, true, true},
  };
  for (const Case& c : cases) {
    RestorePlan plan = plan_restore(c.saved, screens);
    EXPECT_EQ(plan.move, c.move) << c.what;
    EXPECT_EQ(plan.resize, c.resize) << c.what;
  }
}

TEST(WindowStateRestore, ANormalStateIsRestoredExactlyAndNeverHidden) {
  const WindowState saved{.x = 40, .y = 50, .width = 900, .height = 600, .maximized = true, .visible = false,
                          .decorated = false, .fullscreen = false};
  RestorePlan plan = plan_restore(saved, {{0, 0, 1600, 1000}});
  EXPECT_TRUE(plan.move);
  EXPECT_TRUE(plan.resize);
  // Visibility is the only field that may differ from the saved state; the maximized and decorated
  // values pass through unchanged.
  WindowState expected = saved;
  expected.visible = true;
  EXPECT_EQ(plan.state, expected);
  // With no screens known, nothing can be shown to fit, so both parts are refused.
  EXPECT_FALSE(plan_restore(saved, {}).move);
  EXPECT_FALSE(plan_restore(saved, {}).resize);
}

// Where a window moved to a position goes: kept inside the work area of the screen it is
// meant for, whatever position was asked.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/screen_placement.hpp"

using namespace qel;

namespace {

// Both ends of int are asked as positions: adding a width of 1280 to kMax in int would overflow,
// so the placement has to cope with such edges.
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
// A document window with its menu bar, in logical pixels.
constexpr Size kWindow{1280, 825};

// One row of a table: the position asked, the position expected and the window's size. The size
// comes last with a default, so a row gives it just where it differs from kWindow.
struct Case {
  const char* what;
  Position wanted;
  Position placed;
  Size size = kWindow;
};

// Runs the rows of a table against one set of screens. The positions are compared as pairs so that
// one failure shows both coordinates, with the row's text behind it, and EXPECT lets the remaining
// rows run.
void expect_placed(const std::vector<ScreenArea>& screens, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Position p = keep_on_screen(c.wanted, c.size, screens);
    EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(c.placed.x, c.placed.y)) << c.what;
  }
}

}  // namespace

// The work area spans 0 to 1600 across and 32 to 1000 down. A window of 1280 × 825 therefore fits
// with x from 0 to 1600 − 1280 = 320 and y from 32 to 1000 − 825 = 175, and positions outside are
// pulled to the nearer bound. Where the window is too large for an axis, that axis takes the
// area's start: a width of 1700 gives x = 0 while y stays 50. A window of 100 × 100 may go as far
// as (1500, 900).
TEST(ScreenPlacement, OneScreenKeepsTheWholeWindowInItsWorkArea) {
  // A screen of 1600 × 1000 with a panel of 32 along its top.
  expect_placed({{0, 32, 1600, 968}}, {
                                          {"inside stays", {100, 100}, {100, 100}},
                                          {"at the area's corner", {0, 32}, {0, 32}},
                                          {"off the left edge", {-500, 100}, {0, 100}},
                                          {"under the panel", {100, 0}, {100, 32}},
                                          {"off the top", {100, -300}, {100, 32}},
                                          {"off the right edge", {1000, 100}, {320, 100}},
                                          {"off the bottom", {100, 900}, {100, 175}},
                                          {"off the top left", {kMin, kMin}, {0, 32}},
                                          {"off the bottom right", {kMax, kMax}, {320, 175}},
                                          {"off the top right", {kMax, kMin}, {320, 32}},
                                          {"off the bottom left", {kMin, kMax}, {0, 175}},
                                          {"past what X11 holds in 16 bits", {40000, 70000}, {320, 175}},
                                          {"the +30 cascade at the bottom right", {320 + 30, 175 + 30}, {320, 175}},
                                          {"larger than the area: title bar and menu on it", {50, 50}, {0, 32}, {2000, 1200}},
                                          {"wider only", {50, 50}, {0, 50}, {1700, 500}},
                                          {"a small window in the corner", {1590, 990}, {1500, 900}, {100, 100}},
                                      });
}

// The screen is chosen by the asked position alone, not by how much of the window overlaps it, and
// the window is then held inside that screen. On the second screen x ends at 3520 − 1280 = 2240
// and y at 1080 − 825 = 255; on the third, exactly as wide as the window, x can be just 3720 and y
// ends at 1024 − 825 = 199.
TEST(ScreenPlacement, TheScreenMeantIsTheOneThatHoldsThePositionElseTheNearest) {
  // The primary screen, a taller one to its right, and one beyond a gap of 200.
  const std::vector<ScreenArea> screens{{0, 0, 1600, 1000}, {1600, 0, 1920, 1080}, {3720, 0, 1280, 1024}};
  // Distance decides when no screen holds the position. In the gap from 3520 to 3720, x = 3600 is
  // 80 from the second screen and 120 from the third, while 3700 is 180 and 20. (1500, 1050) is 50
  // below the primary but 100 left of the second, so the primary wins.
  expect_placed(screens, {
                             {"on the second screen it stays", {2000, 100}, {2000, 100}},
                             {"over the second screen's right edge", {3400, 100}, {2240, 100}},
                             {"below the second screen", {2000, 1500}, {2000, 255}},
                             {"below the primary, on the second's height", {1500, 1050}, {320, 175}},
                             {"in the second's extra height", {1700, 1050}, {1700, 255}},
                             {"far off to the bottom right: the nearest screen", {40000, 70000}, {3720, 199}},
                             {"left of the primary", {-100, 100}, {0, 100}},
                             {"in the gap, nearer the second", {3600, 100}, {2240, 100}},
                             {"in the gap, nearer the third", {3700, 100}, {3720, 100}},
                             {"above the third", {4000, -50}, {3720, 0}},
                         });
}

// With an empty list there is no area to hold the window in, so even a negative coordinate comes
// back unchanged.
TEST(ScreenPlacement, WithoutScreensThePositionStandsAsAsked) {
  const Position p = keep_on_screen({40000, -7}, kWindow, {});
  EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(40000, -7));
}

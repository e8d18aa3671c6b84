#pragma once
// Where a window that is moved to a position is put, so that it can be seen.

#include <vector>

#include "platform/core/runtime.hpp"

namespace qel {

// The place of a window of `size` asked to go to `wanted` (its frame's top-left corner), all
// in logical pixels: inside the work area of the screen it is meant for, the one that holds
// `wanted`, else the one nearest to it. The whole window lies in the area where it fits; one
// larger than the area has its top or left edge on the area's, so that its title bar and
// menu are on screen. Without screens the position stands as asked.
Position keep_on_screen(Position wanted, Size size, const std::vector<ScreenArea>& screens);

}  // namespace qel

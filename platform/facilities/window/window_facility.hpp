#pragma once
// The core window module: a page changes its own window, never another.

#include "platform/core/app.hpp"

namespace qel {

// "plugin:window|set_title" {label, value}, "plugin:window|outer_position" {label} → {x, y},
// "plugin:window|destroy" {label}. `label` must name the calling window.
Facility window_facility();

}  // namespace qel

#pragma once
// The core event module: a page listens to events of its own window or of any window.

#include "platform/core/app.hpp"

namespace qel {

// "plugin:event|listen" {event, target, handler} → the listener's id;
// "plugin:event|unlisten" {event, eventId} → null.
Facility event_facility();

}  // namespace qel

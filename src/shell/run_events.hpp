#pragma once
// The platform's run events keep LastFocused and WindowFiles up to date: a window's file
// goes with the window or its page.

#include <string>

#include "platform/core/app.hpp"

namespace qel {

void handle_run_event(App& app, const RunEvent& event);

}  // namespace qel

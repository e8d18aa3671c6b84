#pragma once
// The platform's two callbacks into the shell: run events keep LastFocused and WindowFiles
// up to date (a window's file goes with the window or its page); menu events go to the
// window that last had the focus.

#include <string>

#include "platform/core/app.hpp"

namespace qel {

void handle_run_event(App& app, const RunEvent& event);
void handle_menu_event(App& app, const std::string& id);

}  // namespace qel

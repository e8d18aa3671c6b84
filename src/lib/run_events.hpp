#pragma once
// The platform's two callbacks into the shell: run events keep LastFocused and WindowFiles
// up to date (a window's file goes with the window or its page); menu events go to the
// window in which the item was picked.

#include <string>

#include "platform/core/app.hpp"

namespace qel {

void handle_run_event(App& app, const RunEvent& event);
// `given`: the window in which the item was picked, empty when the runtime cannot tell.
void handle_menu_event(App& app, const std::string& given, const std::string& id);

}  // namespace qel

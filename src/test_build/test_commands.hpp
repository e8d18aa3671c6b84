#pragma once
// Commands of the test build only, for driving the program from end-to-end tests.

#include "platform/core/app.hpp"

namespace qel {

// "test_emit" {event, payload, to}: sends the event to the window `to`, or to all when
// `to` is null. "test_open_window" {label}: opens a window showing the page.
// "test_request_close" {label}: asks the window to close, as its close button does.
// "test_window_of_file" {path}: the label of the window that shows or claims the file, or
// null; changes nothing. "test_hold_writes" and "test_release_writes": src/test_build/test_write_hold.hpp.
bool dispatch_test_command(App& app, CommandCall& call);

}  // namespace qel

#pragma once
// The per-window record commands: a window takes its pending document once, and reports
// the file it shows.

#include "platform/core/app.hpp"

namespace qel {

// No arguments; removes and replies the path filed in PendingFiles for the calling
// window, or null. The window then holds that file as its claim (FileClaims).
void get_pending_file(App& app, CommandCall& call);
// No arguments; removes and replies the text filed in PendingXml for the calling window,
// or null.
void get_pending_xml(App& app, CommandCall& call);
// `path`: a text records it in WindowFiles for the calling window, in place of the window's
// claim of it; null or absent removes the window's entry. Replies null.
void set_window_file(App& app, CommandCall& call);

}  // namespace qel

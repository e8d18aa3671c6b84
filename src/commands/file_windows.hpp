#pragma once
// No file is shown by two windows: opening a file that a window shows brings that window to
// the front instead, and no window saves under another window's file. A window shows a file
// from the moment it is made to open it (its entry in PendingFiles), or claims it to open or
// save it (FileClaims), and then as its page reports it (WindowFiles). The check that no
// other window shows a file and the claim are one step. Paths are compared as the files they
// name, resolved as the file-system scope resolves them, so that a link or a ".." to the file
// is the same file. Main thread only: no window is made in between.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/app.hpp"

namespace qel {

// The window that shows the file at `path`, or none; a path that does not resolve (not
// absolute, or its folder is gone) names no file that a window shows. The window labelled
// `except` is left out.
std::optional<std::string> window_showing(App& app, std::string_view path, std::string_view except = {});

// `path`: brings the window that shows the file to the front and replies true; false when
// no window shows it.
void focus_window_of_file(App& app, CommandCall& call);

// `path`: when no other window shows the file, the calling window claims it (beside its other
// claims, which it keeps until each is let go of) and the reply is true; else false, and the caller must neither write nor
// show the file.
void claim_window_file(App& app, CommandCall& call);

// `path`: the calling window lets go of its claim of the file (a failed write or read).
// Replies null.
void release_file_claim(App& app, CommandCall& call);

}  // namespace qel

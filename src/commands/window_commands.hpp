#pragma once
// The document window commands. Each runs as a task: the main thread takes the next window
// label, files the document under it (when there is one) and builds the window; then the
// window is moved to (`x`, `y`) in physical pixels, kept on screen, and the reply is null or
// the build's error text. A file that a window shows already brings that window to the
// front instead, and nothing is built (src/commands/file_windows.hpp).

#include "platform/core/app.hpp"

namespace qel {

// `x`, `y`: a window with an empty document.
void open_new_window(App& app, CommandCall& call);
// `path`, `x`, `y`: a window that is to open the file; the path waits in PendingFiles. When a
// window shows the file already, that window comes to the front and the reply is null.
void open_file_in_new_window(App& app, CommandCall& call);
// `xml`, `x`, `y`: a window that is to load the text; it waits in PendingXml.
void open_xml_in_new_window(App& app, CommandCall& call);

// The window a document window command builds: as large as the configured main window
// (config/app.json), and as small at the least.
WindowConfig document_window(const AppConfig& config, std::string label);

}  // namespace qel

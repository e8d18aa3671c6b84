#pragma once
// The document window commands. Each runs as a task: it takes the next window label, files
// the document under it (when there is one), has the main thread build the window, then
// asks for the window to be moved to (`x`, `y`) in physical pixels, and replies null or the
// build's error text.

#include "platform/core/app.hpp"

namespace qel {

// `x`, `y`: a window with an empty document.
void open_new_window(App& app, CommandCall& call);
// `path`, `x`, `y`: a window that is to open the file; the path waits in PendingFiles.
void open_file_in_new_window(App& app, CommandCall& call);
// `xml`, `x`, `y`: a window that is to load the text; it waits in PendingXml.
void open_xml_in_new_window(App& app, CommandCall& call);

// The window a document window command builds.
WindowConfig document_window(std::string label);

}  // namespace qel

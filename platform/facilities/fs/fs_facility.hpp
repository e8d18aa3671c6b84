#pragma once
// The file-system facility: reading and writing files within its scope.

#include "platform/core/app.hpp"
#include "platform/facilities/fs/fs_scope.hpp"

namespace qel {

// The user's base folders: "$HOME", "$DOCUMENT", "$DOWNLOAD", "$DESKTOP".
BaseDirs user_base_dirs();

// Manages the PickedPaths record and the FsScope over it (the compiled "fs" scope over the
// user's base folders), and serves
// "read_text_file" and "read_file" {path} → the file's bytes, and "write_text_file" (the
// body is the content, the percent-encoded path is in the header "path") → null.
Facility fs_facility();

}  // namespace qel

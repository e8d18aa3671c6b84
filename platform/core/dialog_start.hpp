#pragma once
// Where a file dialog starts, from the request's default path. A folder: there. An absolute
// file path: in its folder, a save proposing its name and an open selecting the file. A
// relative path: in the starting folder, a save proposing its last part as the name. None: a
// save in the starting folder, an open where the dialog starts by itself. The starting folder
// is the user's documents folder where it is one, else the home folder.

#include <functional>
#include <string>

#include "platform/core/dialog_request.hpp"
#include "platform/core/user_folders.hpp"

namespace qel {

struct DialogStart {
  std::string folder;  // empty: where the dialog starts by itself
  std::string name;    // save: the name proposed; empty: none
  std::string file;    // open: the file selected; empty: none
};

using FolderTest = std::function<bool(const std::string& path)>;

DialogStart dialog_start(const DialogRequest& request, const UserFolders& folders, const FolderTest& is_folder);

}  // namespace qel

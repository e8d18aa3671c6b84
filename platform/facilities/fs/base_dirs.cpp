/*
 * Maps the four base-folder variables of the file-system scope to the user's folders, as plain
 * strings looked up at each call.
 */
#include "platform/core/user_folders.hpp"
#include "platform/facilities/fs/fs_facility.hpp"

namespace qel {

BaseDirs user_base_dirs() {
  const UserFolders folders = user_folders();
  return BaseDirs{
      {"$HOME", folders.home.string()},
      {"$DOCUMENT", folders.documents.string()},
      {"$DOWNLOAD", folders.download.string()},
      {"$DESKTOP", folders.desktop.string()},
  };
}

}  // namespace qel

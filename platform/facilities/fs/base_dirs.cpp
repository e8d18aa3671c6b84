#include <glib.h>

#include "platform/facilities/fs/fs_facility.hpp"

namespace qel {

BaseDirs user_base_dirs() {
  auto dir = [](const gchar* path) { return path ? std::string(path) : std::string(); };
  return BaseDirs{
      {"$HOME", dir(g_get_home_dir())},
      {"$DOCUMENT", dir(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS))},
      {"$DOWNLOAD", dir(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))},
      {"$DESKTOP", dir(g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP))},
  };
}

}  // namespace qel

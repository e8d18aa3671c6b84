#pragma once
// Where the user's folders are, the one place that looks them up. The home folder is $HOME,
// else the user database's. The base folders follow the XDG rule: $XDG_CONFIG_HOME,
// $XDG_DATA_HOME and $XDG_CACHE_HOME where they name an absolute path, else ~/.config,
// ~/.local/share and ~/.cache. The named folders are those of user-dirs.dirs in the config
// folder, as the desktop writes it: lines such as XDG_DOCUMENTS_DIR="$HOME/Documents".
// Looked up afresh at each call, so a changed environment is seen.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

struct UserFolders {
  std::filesystem::path home;
  std::filesystem::path config;
  std::filesystem::path data;
  std::filesystem::path cache;
  std::filesystem::path documents;  // empty when user-dirs.dirs names none
  std::filesystem::path download;   // empty when user-dirs.dirs names none
  std::filesystem::path desktop;    // ~/Desktop when user-dirs.dirs names none
};

// A variable of the environment; none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The folders below `home`, from the variables `env` gives and the text of user-dirs.dirs
// (`user_dirs`, read from the config folder it finds).
UserFolders user_folders_from(const std::filesystem::path& home, const EnvironmentLookup& env,
                              const std::function<std::string(const std::filesystem::path&)>& read_user_dirs);

// The folders of the user running the program.
UserFolders user_folders();

}  // namespace qel

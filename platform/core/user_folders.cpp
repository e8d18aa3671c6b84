/*
 * Finds the user's folders from the environment, the user database and the desktop's
 * user-dirs.dirs. The home folder is settled first because the fallbacks build on it, and the
 * config folder next because it decides which user-dirs.dirs is read. The environment and the file
 * reader are passed in as functions; user_folders supplies the real ones. A list that cannot be
 * read counts as empty.
 */
#include "platform/core/user_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace qel {
namespace {

namespace fs = std::filesystem;

fs::path base_folder(const fs::path& home, const EnvironmentLookup& env, const char* variable, const char* below) {
  const std::optional<std::string> value = env(variable);
  // An empty or relative value is ignored: with home /home/u, XDG_CACHE_HOME=tmp still gives
  // /home/u/.cache.
  if (value && fs::path(*value).is_absolute()) return *value;
  return home / below;
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// One line of user-dirs.dirs: XDG_<NAME>_DIR="$HOME/…" or ="/…", blanks around the name
// and the "=", and a trailing slash, allowed.
std::optional<fs::path> named_folder(std::string_view line, std::string_view name, const fs::path& home) {
  line = skip_blanks(line);
  if (!line.starts_with(name)) return std::nullopt;
  line = skip_blanks(line.substr(name.size()));
  // This also turns away longer names that merely begin with the wanted one.
  if (!line.starts_with('=')) return std::nullopt;
  line = skip_blanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  const bool below_home = line.starts_with("$HOME");
  if (below_home) line.remove_prefix(5);
  else if (!line.starts_with('/')) return std::nullopt;
  // The opening quote is already gone, so this finds the closing one; whatever follows it is
  // dropped.
  const auto end = line.rfind('"');
  if (end == std::string_view::npos) return std::nullopt;
  line = line.substr(0, end);
  if (line.ends_with('/')) line.remove_suffix(1);
  if (!below_home) return fs::path(line);
  while (line.starts_with('/')) line.remove_prefix(1);
  // Leading slashes had to go, since joining an absolute path would replace home.
  // "$HOME/Documents/" becomes Documents below home, and "$HOME/" is home itself.
  return line.empty() ? home : home / line;
}

// The folder that the last line naming it gives; none when no line does.
std::optional<fs::path> named_folder_in(std::string_view user_dirs, std::string_view name, const fs::path& home) {
  std::optional<fs::path> found;
  while (!user_dirs.empty()) {
    const auto end = user_dirs.find('\n');
    // A later match replaces an earlier one. On a last line without a newline, end is npos and
    // substr takes the rest.
    if (auto folder = named_folder(user_dirs.substr(0, end), name, home)) found = std::move(folder);
    if (end == std::string_view::npos) break;
    user_dirs.remove_prefix(end + 1);
  }
  return found;
}

fs::path home_folder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  if (home && *home) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit; 16384 bytes serve then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r can return 0 and still find no entry, hence the check of found. The path points
  // into buffer, so it is copied into the result before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "/";
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

}  // namespace

UserFolders user_folders_from(const fs::path& home, const EnvironmentLookup& env,
                              const std::function<std::string(const fs::path&)>& read_user_dirs) {
  UserFolders folders{.home = home,
                      .config = base_folder(home, env, "XDG_CONFIG_HOME", ".config"),
                      .data = base_folder(home, env, "XDG_DATA_HOME", ".local/share"),
                      .cache = base_folder(home, env, "XDG_CACHE_HOME", ".cache")};
  const std::string user_dirs = read_user_dirs(folders.config / "user-dirs.dirs");
  // An empty path tells the caller that no folder was named; only the desktop has a fallback.
  folders.documents = named_folder_in(user_dirs, "XDG_DOCUMENTS_DIR", home).value_or(fs::path());
  folders.download = named_folder_in(user_dirs, "XDG_DOWNLOAD_DIR", home).value_or(fs::path());
  folders.desktop = named_folder_in(user_dirs, "XDG_DESKTOP_DIR", home).value_or(home / "Desktop");
  return folders;
}

UserFolders user_folders() {
  auto env = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    // A std::string must not be built from a null pointer, so an unset variable becomes nullopt
    // here.
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  return user_folders_from(home_folder(), env, &read_file);
}

}  // namespace qel

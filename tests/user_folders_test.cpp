/*
 * Checks how the user's folders are worked out from environment variables and the text of
 * user-dirs.dirs. Most cases go through folders_of, which supplies both from memory, so they
 * depend neither on the real environment nor on real files. The last test calls user_folders()
 * instead and has to change the process environment, which it puts back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/core/user_folders.hpp"

using namespace qel;
namespace fs = std::filesystem;

namespace {

using Variables = std::map<std::string, std::string>;

// The folders below /home/u; `user_dirs` is the text of user-dirs.dirs in the config folder.
UserFolders folders_of(const Variables& variables, const std::string& user_dirs = "") {
  // An absent variable gives nullopt and one set to nothing gives an empty string, so the cases
  // can tell the two apart.
  auto env = [&](const char* name) -> std::optional<std::string> {
    auto it = variables.find(name);
    return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  fs::path asked;
  UserFolders folders = user_folders_from("/home/u", env, [&](const fs::path& file) {
    asked = file;
    return user_dirs;
  });
  // Holds for each case that uses this helper: the file is looked for in the config folder just
  // worked out, so with XDG_CONFIG_HOME=/etc/u it is /etc/u/user-dirs.dirs.
  EXPECT_EQ(asked, folders.config / "user-dirs.dirs");
  return folders;
}

}  // namespace

TEST(UserFolders, BaseFoldersFollowTheirVariableWhenItIsAnAbsolutePathElseLieBelowTheHome) {
  struct Case {
    Variables variables;
    fs::path config, data, cache;
  };
  // The rows cover unset, absolute, relative and empty values. The last row mixes them: two empty
  // variables fall back while /c is taken, so each folder is decided by its own variable.
  const Case cases[] = {
      {{}, "/home/u/.config", "/home/u/.local/share", "/home/u/.cache"},
      {{{"XDG_CONFIG_HOME", "/tmp/cfg"}, {"XDG_DATA_HOME", "/tmp/data"}, {"XDG_CACHE_HOME", "/var/c"}},
       "/tmp/cfg", "/tmp/data", "/var/c"},
      {{{"XDG_CONFIG_HOME", "relative/cfg"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "./c"}},
       "/home/u/.config", "/home/u/.local/share", "/home/u/.cache"},
      {{{"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", "/c"}},
       "/home/u/.config", "/home/u/.local/share", "/c"},
  };
  for (const Case& c : cases) {
    const UserFolders f = folders_of(c.variables);
    EXPECT_EQ(f.home, fs::path("/home/u"));
    EXPECT_EQ(std::tie(f.config, f.data, f.cache), std::tie(c.config, c.data, c.cache))
        << f.config << f.data << f.cache;
  }
}

TEST(UserFolders, NamedFoldersAreReadFromUserDirsInTheConfigFolder) {
  struct Case {
    std::string user_dirs;
    fs::path documents, download, desktop;
  };
  // Without a usable line, documents and download stay empty but desktop falls back to Desktop
  // below the home. A trailing slash is dropped, so "$HOME/" gives /home/u, and of two lines for
  // one folder the later wins.
  const Case cases[] = {
      {"", "", "", "/home/u/Desktop"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DOWNLOAD_DIR=\"/data/downloads/\"\n",
       "/home/u/Dokumente", "/data/downloads", "/home/u/Schreibtisch"},
      {"  XDG_DOCUMENTS_DIR = \"$HOME/My Documents\"\n\tXDG_DOWNLOAD_DIR=\t\"$HOME/\"", "/home/u/My Documents",
       "/home/u", "/home/u/Desktop"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/home/u/b", "", "/home/u/Desktop"},
      // Lines that do not read as a folder are passed over.
      {"XDG_DOCUMENTS_DIR=relative\nXDG_DOWNLOAD_DIR=\"relative\"\nXDG_DESKTOP_DIR=\"$HOME/open\n"
       "#XDG_DOCUMENTS_DIR=\"/x\"\nXDG_DOCUMENTS_DIRS=\"/y\"\nXDG_MUSIC_DIR=\"/m\"\n",
       "", "", "/home/u/Desktop"},
  };
  for (const Case& c : cases) {
    // Moving the config folder changes where the text is read from but not the result: $HOME and
    // the desktop fallback still mean /home/u.
    for (const Variables& variables : {Variables{}, Variables{{"XDG_CONFIG_HOME", "/etc/u"}}}) {
      const UserFolders f = folders_of(variables, c.user_dirs);
      EXPECT_EQ(std::tie(f.documents, f.download, f.desktop), std::tie(c.documents, c.download, c.desktop))
          << c.user_dirs << " → " << f.documents << f.download << f.desktop;
    }
  }
}

TEST(UserFolders, TheProcessEnvironmentIsReadAtEachLookUp) {
  // Copied into strings because the setenv calls below may invalidate the pointers getenv
  // returned.
  std::string saved_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/u", 1);
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  // The checks are EXPECT, not ASSERT, so that a failure still reaches the lines that restore the
  // environment.
  EXPECT_EQ(user_folders().config, fs::path("/tmp/cfg"));
  setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
  EXPECT_EQ(user_folders().config, fs::path("/home/u/.config"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(user_folders().config, fs::path("/home/u/.config"));
  EXPECT_EQ(user_folders().home, fs::path("/home/u"));
  setenv("HOME", saved_home.c_str(), 1);
  if (saved_config.empty())
    unsetenv("XDG_CONFIG_HOME");
  else
    setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
}

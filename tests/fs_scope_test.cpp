/*
 * Checks which paths a scope admits and which resolved path it hands back, using real folders and
 * symbolic links under /tmp. The fixture lays out a home and an outside folder, and compiled_scope
 * binds the patterns' variables to them. Tests then add links or picked paths and compare each
 * answer with a table, or with what fs::canonical reaches. Picks go into the fixture's shared
 * list, and a scope that was built earlier takes them into account.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/facilities/fs/fs_scope.hpp"

using namespace qel;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A home folder with Documents inside, and a folder beside it that no pattern covers.
class FsScopeTest : public ::testing::Test {
 protected:
  // The links cross the border both ways: two lead out of the home, one leads from outside into
  // Documents. A path's spelling therefore does not tell on which side its file lies.
  void SetUp() override {
    char tmpl[] = "/tmp/qel-scope-XXXXXX";
    root = mkdtemp(tmpl);
    home = root / "home";
    outside = root / "outside";
    fs::create_directories(home / "Documents" / "deep" / "er");
    fs::create_directories(home / ".config");
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "x";
    std::ofstream(home / "Documents" / "a.qel") << "x";
    fs::create_symlink(outside / "secret.txt", home / "link-to-secret");
    fs::create_symlink(outside, home / "link-to-outside");
    fs::create_symlink(home / "Documents", outside / "link-to-documents");
  }
  void TearDown() override { fs::remove_all(root); }

  FsScope compiled_scope() const {
    Scope scope;
    for (std::string p : {"$HOME", "$HOME/**", "$DOCUMENT", "$DOCUMENT/**", "$DOWNLOAD", "$DOWNLOAD/**"})
      scope.allow.push_back({{"path", p}});
    return FsScope(scope, BaseDirs{{"$HOME", home.string()}, {"$DOCUMENT", (home / "Documents").string()},
                                   {"$DOWNLOAD", ""}},
                   picked);
  }

  fs::path root, home, outside;
  PickedPaths picked;
};

}  // namespace

TEST_F(FsScopeTest, PathsInAndOutOfTheCompiledScope) {
  FsScope scope = compiled_scope();
  struct Case {
    std::string path;
    bool allowed;
  };
  const std::string h = home.string(), o = outside.string();
  // Paths are judged by where they end. In "Documents/../../outside/secret.txt" the first ".."
  // leads back to the home, the second to the root above it, and the rest into outside, so it is
  // refused although it starts with the home's path.
  for (const Case& c : std::vector<Case>{
           {h, true},
           {h + "/Documents/a.qel", true},
           {h + "/Documents/deep/er/new.qel", true},  // need not exist yet
           {h + "/.config/autostart.desktop", true},  // "**" takes hidden files too
           {h + "/Documents/./a.qel", true},
           {h + "/Documents/../Documents/a.qel", true},
           {o + "/secret.txt", false},
           {o, false},
           {"/", false},
           {h + "/../outside/secret.txt", false},
           {h + "/Documents/../../outside/secret.txt", false},
           {h + "/link-to-secret", false},              // a symbolic link out of the home
           {h + "/link-to-outside/secret.txt", false},  // a linked folder out of the home
           {h + "/link-to-outside/new.txt", false},
           {o + "/link-to-documents/a.qel", true},  // linked into the home: resolved, it lies there
           {h + "x/file", false},                   // a sibling whose name starts like the home
           {"Documents/a.qel", false},              // relative
           {"", false},
       }) {
    auto admitted = scope.admit(c.path);
    EXPECT_EQ(admitted.ok(), c.allowed) << c.path;
    if (!admitted) {
      // The error repeats the path as it was asked for, not the place it resolved to.
      EXPECT_EQ(admitted.error(), "forbidden path: " + c.path);
    }
  }
  // The caller gets the resolved path, with the link gone from it.
  EXPECT_EQ(scope.admit(o + "/link-to-documents/a.qel").value(), h + "/Documents/a.qel");
}

TEST_F(FsScopeTest, APathIsJudgedByTheFileTheKernelWouldOpen) {
  // As a hostile page would try it: links out of the home reached through missing folders,
  // "..", relative links, link chains and loops.
  fs::create_directories(outside / "etc");
  std::ofstream(outside / "etc" / "passwd") << "root";
  fs::create_symlink(outside / "etc", home / "link");
  fs::create_symlink(outside / "etc" / "passwd", home / "linkf");
  fs::create_symlink(outside, home / "linkout");
  // The target does not exist, so this link is only dangerous when a file is created through it.
  fs::create_symlink(outside / "not-yet", home / "dangling");
  // A relative link counts from the folder that holds it: from Documents up to the home, up to the
  // root, then into outside.
  fs::create_symlink("../../outside/secret.txt", home / "Documents" / "up");
  fs::create_symlink("Documents/a.qel", home / "rel");
  // Two hops, chain to rel to Documents/a.qel, all within the home.
  fs::create_symlink("rel", home / "chain");
  fs::create_symlink("loop2", home / "loop1");
  fs::create_symlink("loop1", home / "loop2");
  fs::create_symlink("deep/er", home / "Documents" / "inner");
  FsScope scope = compiled_scope();
  const std::string h = home.string(), o = outside.string();
  struct Case {
    std::string path;
    std::string resolved;  // empty: refused
  };
  // Tidying up the text of a path first would give wrong answers here. "Documents/inner/../a.qel"
  // looks like Documents/a.qel, but inner leads to deep/er and ".." from there is deep, so the
  // result is Documents/deep/a.qel. Likewise "nonexist/.." does not cancel out, since the missing
  // folder stops the walk. The s suffix keeps what follows a NUL in the string.
  for (const Case& c : std::vector<Case>{
           {h + "/nonexist/../link/passwd", ""},
           {h + "/a/b/c/../../../link/passwd", ""},
           {h + "/nonexist/../linkf", ""},
           {h + "/nonexist/../linkout/x", ""},
           {h + "/link/passwd", ""},
           {h + "/linkf", ""},
           {h + "/linkout/x", ""},
           {h + "/dangling", ""},  // creating it would create the file the link names
           {h + "/Documents/up", ""},
           {h + "/loop1", ""},
           {h + "/Documents/a.qel/x", ""},  // a file is no folder
           {h + "/Documents/a.qel/..", ""},
           {h + "/nonexist/new.qel", ""},  // the kernel goes no further than the missing folder
           {h + "/a.txt\0/../../.."s + o + "/etc/passwd", ""},
           {h + "/Documents/a.qel\0"s, ""},
           {h + "/rel", h + "/Documents/a.qel"},
           {h + "/chain", h + "/Documents/a.qel"},
           {h + "/Documents/inner/new.qel", h + "/Documents/deep/er/new.qel"},
           {h + "/Documents/inner/../a.qel", h + "/Documents/deep/a.qel"},  // ".." from where the link led
           {h + "//Documents///a.qel", h + "/Documents/a.qel"},
           {h + "/.config/.hidden", h + "/.config/.hidden"},
           {o + "/../home/rel", h + "/Documents/a.qel"},
       }) {
    auto admitted = scope.admit(c.path);
    if (c.resolved.empty()) {
      // The conditional asks for the value only if there is one, as this message is about a path
      // wrongly admitted.
      EXPECT_FALSE(admitted) << c.path << " → " << (admitted ? admitted.value() : "");
    } else {
      // Stops the test on a refusal, because the next line needs a value.
      ASSERT_TRUE(admitted) << c.path << ": " << admitted.error();
      EXPECT_EQ(admitted.value(), c.resolved) << c.path;
    }
  }
}

TEST_F(FsScopeTest, APickedPathIsAllowedFromThenOnButNothingBesideIt) {
  FsScope scope = compiled_scope();
  const std::string secret = (outside / "secret.txt").string();
  EXPECT_FALSE(scope.admit(secret));
  // The pick is made by way of the link, yet it is the real path under outside that is admitted
  // next, so picks are resolved as well.
  picked.add((home / "link-to-outside" / "secret.txt").string());  // picked through a link
  EXPECT_TRUE(scope.admit(secret));
  EXPECT_TRUE(scope.admit(outside.string() + "/../outside/secret.txt"));
  // A pick covers one file only: neither its neighbour nor the folder that holds it.
  EXPECT_FALSE(scope.admit((outside / "other.txt").string()));
  EXPECT_FALSE(scope.admit(outside.string()));
  picked.add((outside / "to-be-saved.qel").string());  // a save dialog's new file
  EXPECT_TRUE(scope.admit((outside / "to-be-saved.qel").string()));
}

TEST_F(FsScopeTest, ADenyEntryWinsOverAllowAndPicks) {
  Scope scope;
  scope.allow.push_back({{"path", "$HOME/**"}});
  scope.deny.push_back({{"path", "$HOME/.config/**"}});
  FsScope s(scope, BaseDirs{{"$HOME", home.string()}}, picked);
  // Matches both the allow and the deny pattern, so the first refusal shows deny winning over
  // allow, and the one after the pick shows it winning over that too.
  const std::string config = (home / ".config" / "x").string();
  EXPECT_TRUE(s.admit((home / "Documents" / "a.qel").string()));
  EXPECT_FALSE(s.admit(config));
  picked.add(config);
  EXPECT_FALSE(s.admit(config));
}

TEST_F(FsScopeTest, GlobCharactersInAFolderNameAreLiteral) {
  fs::path odd = root / "ho*me";
  fs::create_directories(odd);
  Scope scope;
  scope.allow.push_back({{"path", "$HOME/**"}});
  // The folder's own name becomes part of the pattern, so its "*" must stand for itself while the
  // "**" after it stays a wildcard.
  FsScope s(scope, BaseDirs{{"$HOME", odd.string()}}, picked);
  EXPECT_TRUE(s.admit((odd / "a").string()));
  EXPECT_FALSE(s.admit((root / "home-and-more" / "a").string()));
}

TEST_F(FsScopeTest, SeededPathsNeverJudgeOtherwiseThanTheKernelOpens) {
  fs::create_symlink(outside, home / "out");
  fs::create_symlink("Documents", home / "docs");
  // From Documents this climbs to the folder above the home, and the part "home" can lead back in:
  // "docs/up2/home/.config" ends inside and must be admitted, while "out/secret.txt" must not.
  fs::create_symlink("../..", home / "Documents" / "up2");
  fs::create_symlink(outside / "secret.txt", home / "Documents" / "leak");
  FsScope scope = compiled_scope();
  // The empty part makes a doubled slash, and "missing" names nothing that exists.
  const std::vector<std::string> parts{"..", ".", "", "out", "docs", "up2", "leak", "Documents", "deep", "er",
                                       "a.qel", "missing", "link-to-outside", "secret.txt", ".config", "home"};
  // A fixed seed gives the same 3000 paths on every run, so a failure can be repeated.
  std::mt19937 random(16);
  for (int i = 0; i < 3000; ++i) {
    std::string path = home.string();
    // Between 1 and 6 parts.
    const int length = 1 + static_cast<int>(random() % 6);
    for (int j = 0; j < length; ++j) path += "/" + parts[random() % parts.size()];
    auto admitted = scope.admit(path);
    std::error_code ec;
    // With an error code it reports a missing path, a loop or a file used as a folder instead of
    // throwing.
    const fs::path real = fs::canonical(path, ec);  // what the kernel reaches, where it exists
    if (!ec) {
      // The added slash keeps a sibling whose name merely begins like the home from counting as
      // inside.
      const bool inside = real == home || real.string().starts_with(home.string() + "/");
      EXPECT_EQ(admitted.ok(), inside) << path << " reaches " << real;
      if (admitted) {
        EXPECT_EQ(admitted.value(), real.string()) << path;
      }
    } else if (admitted) {
      // Not there yet: the folder it would be made in is real and inside.
      const fs::path folder = fs::canonical(fs::path(admitted.value()).parent_path(), ec);
      // The canonical call just above resets ec on success, so this speaks of the parent folder
      // and no longer of the path itself. A path that does not exist and was refused is not
      // checked further.
      ASSERT_FALSE(ec) << path << " → " << admitted.value();
      EXPECT_TRUE(folder == home || folder.string().starts_with(home.string() + "/")) << path;
    }
  }
}

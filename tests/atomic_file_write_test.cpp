#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/atomic_file_write.hpp"
#include "tests/temp_files.hpp"

using namespace qel;
using qel::testing::read_text;
using qel::testing::TempDir;
using qel::testing::write_text;
namespace fs = std::filesystem;

TEST(AtomicFileWrite, KeepsPermissionsAndLeavesTheOldFileWhenTheWriteFails) {
  TempDir dir;
  fs::path file = dir.path() / "doc.qel";
  write_text(file, "old");
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(write_file_atomically(file, "new content"));
  EXPECT_EQ(read_text(file), "new content");
  struct stat st;
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A read-only file in a folder where nothing can be created: the old content stays and no
  // temporary is left.
  if (geteuid() != 0) {
    chmod(file.c_str(), 0440);
    chmod(dir.path().c_str(), 0500);
    EXPECT_FALSE(write_file_atomically(file, "lost"));
    chmod(dir.path().c_str(), 0700);
    chmod(file.c_str(), 0640);
    EXPECT_EQ(read_text(file), "new content");
  }
  // A folder is not replaced, and nothing is left beside it.
  fs::create_directory(dir.path() / "folder");
  fs::create_directory(dir.path() / "folder" / "inside");
  auto status = write_file_atomically(dir.path() / "folder", "x");
  EXPECT_FALSE(status);
  EXPECT_NE(status.error().find("it is a folder, not a regular file"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(AtomicFileWrite, AGivenModeIsTheFilesOwnAndAFolderReachedThroughALinkIsWritten) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "linked");  // as a linked ~/.config is
  const fs::path file = dir.path() / "linked" / "tool";
  struct stat st;
  for (mode_t mode : {0755u, 0600u}) {  // new, then existing
    ASSERT_TRUE(write_file_atomically(file, "#!/bin/sh\n", mode));
    ASSERT_EQ(stat((dir.path() / "real" / "tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
  }
  EXPECT_EQ(read_text(dir.path() / "real" / "tool"), "#!/bin/sh\n");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "linked"));
}

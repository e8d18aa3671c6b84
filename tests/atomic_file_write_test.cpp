/*
 * Checks that write_file_atomically replaces a file's content as a whole or leaves the old one as
 * it was. The tests look at the folder as well as the file, since temporaries are made beside the
 * target and must not pile up. Permissions, links in the path and leftovers of killed writes are
 * covered in turn.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/core/atomic_file_write.hpp"
#include "platform/core/file_descriptor.hpp"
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
    // Without the write bit on the folder, no temporary can be created in it and no name replaced.
    chmod(dir.path().c_str(), 0500);
    EXPECT_FALSE(write_file_atomically(file, "lost"));
    // The rights come back before the reading, and they are needed for the later steps in this
    // folder too.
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
  // The two entries are doc.qel and folder; a third would be a leftover temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(AtomicFileWrite, AGivenModeIsTheFilesOwnAndAFolderReachedThroughALinkIsWritten) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "linked");  // as a linked ~/.config is
  const fs::path file = dir.path() / "linked" / "tool";
  struct stat st;
  // The first pass creates the file with 0755. The second finds it there and must change it to
  // 0600, so a given mode wins over the one the file has.
  for (mode_t mode : {0755u, 0600u}) {  // new, then existing
    ASSERT_TRUE(write_file_atomically(file, "#!/bin/sh\n", mode));
    ASSERT_EQ(stat((dir.path() / "real" / "tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
  }
  EXPECT_EQ(read_text(dir.path() / "real" / "tool"), "#!/bin/sh\n");
  // Replacing the link itself by a folder or file would cut off the real one.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "linked"));
}

TEST(AtomicFileWrite, TheNextWriteRemovesTheTemporaryFilesThatKilledWritesOfTheSameFileLeft) {
  TempDir dir;
  const fs::path file = dir.path() / "doc.qel";
  write_text(file, "old");
  const std::vector<std::string> left = {".doc.qel.0123456789abcdef.tmp", ".doc.qel.00000000deadbeef.tmp"};
  // Not a killed write of this file: another file's, another name's, and one whose write still runs.
  const std::vector<std::string> kept = {".doc.qel.fedcba9876543210.tmp", ".doc.qel.notatemporary.tmp",
                                         ".other.qel.0123456789abcdef.tmp", "doc.qel.0123456789abcdef.tmp"};
  for (const auto& name : left) write_text(dir.path() / name, "half");
  for (const auto& name : kept) write_text(dir.path() / name, "other");
  // This name has the right form for a temporary of doc.qel, so the lock alone saves it. A flock
  // belongs to the open file description, so it also holds against a second open in this same
  // process.
  FileDescriptor running(::open((dir.path() / kept[0]).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(running.get(), LOCK_EX), 0);

  ASSERT_TRUE(write_file_atomically(file, "new"));
  EXPECT_EQ(read_text(file), "new");
  for (const auto& name : left) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  // doc.qel and the four kept files make five, so the write left no temporary of its own.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1 + kept.size());
}

/*
 * Exercises the updater's Linux install steps on real files in a temporary folder: replacing an
 * executable, probing the folder beforehand, and starting a program. Failures come back as results
 * carrying a text, and the tests compare that text, so rewording an error breaks them. Directory
 * entries are counted to show that neither the replacement nor the probe leaves a file behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/facilities/updater/linux_install.hpp"
#include "tests/update_fixtures.hpp"

namespace {

using namespace qel::testing;
using qel::updater::relaunch;
using qel::updater::replace_executable;
using Bytes = std::vector<std::uint8_t>;

Bytes elf(const std::string& rest) {
  // The literal is split after the escape because E is a hex digit and would otherwise be read as
  // part of it.
  const std::string text = "\x7F" "ELF" + rest;
  return Bytes(text.begin(), text.end());
}

TEST(LinuxInstall, ReplacesTheExecutableInOneStep) {
  TempDir dir;
  const auto exe = dir.path() / "qel-studio";
  write_bytes(exe, elf("old"));
  struct stat before {};
  ASSERT_EQ(::stat(exe.c_str(), &before), 0);

  auto replaced = replace_executable(exe, elf("new version"));
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(read_bytes(exe), elf("new version"));
  struct stat after {};
  ASSERT_EQ(::stat(exe.c_str(), &after), 0);
  // The new file exists before the old one is let go, so the two inode numbers cannot coincide;
  // equal numbers would mean the old file was overwritten in place.
  EXPECT_NE(after.st_ino, before.st_ino) << "a rename puts a new file in place; a running one is not written to";
  // The mask drops the file type bits and leaves the permissions: everyone may read and run it,
  // only the owner may write.
  EXPECT_EQ(after.st_mode & 0777, 0755u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

TEST(LinuxInstall, RefusesWhatIsNotAnExecutableAndReportsFileSystemFailures) {
  TempDir dir;
  const auto exe = dir.path() / "qel-studio";
  write_bytes(exe, elf("old"));
  // Empty, one byte short of the four-byte ELF signature, and long enough but with other bytes.
  for (const Bytes& junk : {Bytes{}, Bytes{0x7F, 'E', 'L'}, Bytes{0x4D, 0x5A, 0, 0}}) {
    auto refused = replace_executable(exe, junk);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "invalid updater binary format");
  }
  EXPECT_EQ(read_bytes(exe), elf("old"));

  auto missing = replace_executable(dir.path() / "gone" / "qel-studio", elf("new"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "failed to create a file in " + (dir.path() / "gone").string() + ": No such file or directory");
}

// What the install will need is checked before anything is given up for it: a folder that
// takes a new file, and the room for the package; the check leaves nothing behind.
TEST(LinuxInstall, ChecksTheFolderTakesAFileAndHasTheRoomBeforehand) {
  TempDir dir;
  const auto exe = dir.path() / "qel-studio";
  write_bytes(exe, elf("old"));
  auto fits = qel::updater::check_room_beside(exe, 4096);
  EXPECT_TRUE(fits) << fits.error();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no probe file is left";

  // 2^62 bytes is about 4.6 exabytes, more than the disk under a test has free. Only the start of
  // the message is compared, up to the needed size.
  auto too_large = qel::updater::check_room_beside(exe, std::size_t{1} << 62);
  ASSERT_FALSE(too_large);
  EXPECT_TRUE(too_large.error().starts_with("not enough room in " + dir.path().string() + " for the update: it needs " +
                                            std::to_string(std::size_t{1} << 62) + " bytes, "))
      << too_large.error();

  auto missing = qel::updater::check_room_beside(dir.path() / "gone" / "qel-studio", 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "failed to create a file in " + (dir.path() / "gone").string() + ": No such file or directory");
}

// Only starts it: this process ends on its own, after its clean-up.
TEST(LinuxInstall, RelaunchStartsTheProgramWithTheSameArguments) {
  TempDir dir;
  const auto marker = dir.path() / "started";
  const auto program = dir.path() / "qel-studio";
  // The script writes to a ".part" file and renames it when done, so once the marker exists its
  // content is complete and the wait below cannot read half of it.
  write_text(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + marker.string() + ".part && mv " + marker.string() +
                          ".part " + marker.string() + "\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  // The first entry is the program's own name, which "$@" leaves out. The space and the empty
  // string show that arguments arrive whole, neither split nor dropped.
  auto started = relaunch(program, {program.string(), "--file=/a b.qel", ""});
  ASSERT_TRUE(started) << started.error();
  // Polls for up to about two seconds (200 times 10 ms), since relaunch does not wait for the
  // program to finish.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // One line per argument; the empty one accounts for the second newline.
  EXPECT_EQ(read_text(marker), "--file=/a b.qel\n\n");

  auto failed = relaunch(dir.path() / "missing", {"x"});
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("failed to start"), std::string::npos);
}

}  // namespace
